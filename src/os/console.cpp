// The console's screen: its size, the cursor, colours as control sequences,
// the code page, and the cursor position asked of the terminal after a
// program wrote to it.
#include <algorithm>
#include <string>
#include <utility>
#include <sys/ioctl.h>
#include <vector>

#include "os/console.h"
#include "os/console_shadow.h"
#include "os/files.h"
#include "os/keyboard.h"
#include "os/signals.h"
#include "os/terminal.h"

namespace kesh::os {
namespace shadow {
namespace {

void QuerySize(Screen& s) {
  struct winsize ws {};
  int rows = 25, columns = 80;
  if (ConsoleIsTerminal() && ::ioctl(ConsoleOutputFd(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
  if (s.sized && rows == s.rows && columns == s.columns) return;
  std::vector<Cell> cells(static_cast<std::size_t>(rows * columns));
  if (s.cells.empty()) s.rows = s.columns = 0;
  for (int r = 0; r < std::min(rows, s.rows); ++r)
    for (int c = 0; c < std::min(columns, s.columns); ++c)
      cells[static_cast<std::size_t>(r * columns + c)] = s.cells[static_cast<std::size_t>(r * s.columns + c)];
  s.cells = std::move(cells);
  s.allBlank = false;
  s.rows = rows;
  s.columns = columns;
  s.row = std::min(s.row, rows - 1);
  s.column = std::min(s.column, columns - 1);
  s.sized = true;
}

}  // namespace

Screen& Sized() {
  Screen& s = TheScreen();
  if (!s.sized || TakeWindowSizeChange()) QuerySize(s);
  return s;
}

void ScrollShadow(Screen& s, int top, int left, int bottom, int right, int lines, std::uint8_t attribute) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) At(s, r, c) = r + lines <= bottom ? At(s, r + lines, c) : Cell{" ", attribute};
}

std::string SgrFor(std::uint8_t attribute) {
  std::string out = "\x1b[0";
  out += ";3" + std::to_string(kIbmToAnsi[attribute & 7]);
  out += ";4" + std::to_string(kIbmToAnsi[(attribute >> 4) & 7]);
  if (attribute & 0x08) out += ";1";
  if (attribute & 0x80) out += ";5";
  return out + "m";
}

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void SendKeepingCursor(const Screen& s, const std::string& out) {
  if (out.empty()) return;
  TerminalWrite(
      "\x1b"
      "7" +
      out + SgrFor(s.attribute) +
      "\x1b"
      "8");
}

}  // namespace shadow

using namespace shadow;

void ForgetScreenOfParent() {
  // The parent's cells are left alone, never freed: freeing them would only
  // copy their pages into the copy, which starts with none.
  new std::vector<Cell>(std::move(TheScreen().cells));
  TheScreen() = Screen{};
}

int CsiParameter(std::string_view params, int index, int fallback) {
  int n = 0;
  std::size_t i = 0;
  for (; n < index && i < params.size(); ++i)
    if (params[i] == ';') ++n;
  if (n < index) return fallback;
  int v = 0;
  bool any = false;
  for (; i < params.size() && params[i] >= '0' && params[i] <= '9'; ++i) {
    v = v * 10 + (params[i] - '0');
    any = true;
  }
  return any ? v : fallback;
}

std::string AttributeSequence(std::uint8_t attribute) { return SgrFor(attribute); }

int ScreenRows() { return Sized().rows; }
int ScreenColumns() { return Sized().columns; }

void GetCursor(int& row, int& column) {
  Screen& s = Sized();
  row = s.row;
  column = std::min(s.column, s.columns - 1);
}

void SetCursor(int row, int column) {
  Screen& s = Sized();
  s.row = std::clamp(row, 0, s.rows - 1);
  s.column = std::clamp(column, 0, s.columns - 1);
  if (ConsoleIsTerminal()) TerminalWrite(CursorTo(s.row, s.column));
}

void SetCursorShape(int percent) {
  if (!ConsoleIsTerminal()) return;
  if (percent <= 0) {
    TerminalWrite("\x1b[?25l");
    NoteCursorHidden(true);
    return;
  }
  // DECSCUSR: steady block for a tall cursor, steady underline for a low one.
  TerminalWrite(percent >= 50 ? "\x1b[?25h\x1b[2 q" : "\x1b[?25h\x1b[4 q");
  NoteCursorHidden(false);
  NoteCursorShapeChanged();
}

std::uint8_t CurrentAttribute() { return Sized().attribute; }

void SetCodePage437(bool on) { TheScreen().cp437 = on; }
bool CodePage437() { return TheScreen().cp437; }

namespace {

// The cursor position report "ESC [ row ; column R" in bytes: its start and
// length, or npos.
std::pair<std::size_t, std::size_t> FindPositionReport(const std::string& bytes) {
  for (std::size_t start = bytes.find("\x1b["); start != std::string::npos; start = bytes.find("\x1b[", start + 1)) {
    std::size_t i = start + 2;
    auto digits = [&] {
      const std::size_t from = i;
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
      return i > from;
    };
    if (digits() && i < bytes.size() && bytes[i] == ';' && (++i, digits()) && i < bytes.size() && bytes[i] == 'R')
      return {start, i + 1 - start};
  }
  return {std::string::npos, 0};
}

}  // namespace

void SyncCursorFromTerminal() {
  Screen& s = Sized();
  // What the program wrote is unknown: count those cells as blank.
  if (!s.allBlank) {
    for (auto& cell : s.cells) cell = Cell{};
    s.allBlank = true;
  }
  if (!ConsoleIsTerminal() || !StandardHandleIsConsole(0)) return;
  // Keys typed ahead stay where they are: the question would mix its answer in.
  if (KeyWaiting()) return;
  EnterRawMode();
  TerminalWrite("\x1b[6n");
  std::string bytes;
  bool interrupted = false;
  std::pair<std::size_t, std::size_t> report{std::string::npos, 0};
  for (int b; bytes.size() < 256 && (b = ReadKeyboardByte(300, interrupted)) >= 0;) {
    bytes += static_cast<char>(b);
    if (b == 'R' && (report = FindPositionReport(bytes)).first != std::string::npos) break;
  }
  LeaveRawMode();
  if (report.first != std::string::npos) {
    const std::string_view params = std::string_view(bytes).substr(report.first + 2, report.second - 3);
    s.row = std::clamp(CsiParameter(params, 0, 1) - 1, 0, s.rows - 1);
    s.column = std::clamp(CsiParameter(params, 1, 1) - 1, 0, s.columns - 1);
    bytes.erase(report.first, report.second);
  }
  // Anything else that arrived meanwhile was typed: it is kept for the next read.
  PushBackKeyBytes(bytes);
}

}  // namespace kesh::os
