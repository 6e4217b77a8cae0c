// Console output through a shadow of the screen: every byte the shell writes
// to the terminal also updates the shadow (characters, attributes, cursor),
// so cells can be read back.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "os/console.h"
#include "os/files.h"
#include "os/keyboard.h"
#include "os/signals.h"
#include "os/terminal.h"
#include "text/utf8.h"

namespace kesh::os {
namespace {

constexpr int kIbmToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Screen {
  int rows = 25, columns = 80;
  std::vector<Cell> cells;  // made when the size is first asked for
  int row = 0, column = 0;
  std::uint8_t attribute = 7;
  bool sized = false;
  bool cp437 = false;
  std::string pending;  // an incomplete escape sequence or UTF-8 character
  // Every cell is Cell{} and nothing has been reached for since (each At
  // counts as a change): the clear after a program then has nothing to do.
  bool allBlank = false;
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

}  // namespace

void ForgetScreenOfParent() { TheScreen() = Screen{}; }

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

Screen& Sized() {
  Screen& s = TheScreen();
  if (!s.sized || TakeWindowSizeChange()) QuerySize(s);
  return s;
}

Cell& At(Screen& s, int r, int c) {
  s.allBlank = false;
  return s.cells[static_cast<std::size_t>(r * s.columns + c)];
}

// The cells changed while a ScreenBatch lives, and how each is to be sent:
// with its own colours (WriteCells) or as PutCells puts plain text back.
enum class Pending : std::uint8_t { None, Coloured, Plain };
struct Batch {
  int depth = 0;
  std::vector<Pending> cells;
};

Batch& TheBatch() {
  static Batch batch;
  return batch;
}

bool Deferring() { return TheBatch().depth > 0; }

void Defer(const Screen& s, int r, int c, Pending how) {
  std::vector<Pending>& cells = TheBatch().cells;
  if (cells.size() != s.cells.size()) cells.assign(s.cells.size(), Pending::None);
  cells[static_cast<std::size_t>(r * s.columns + c)] = how;
}

void ScrollShadow(Screen& s, int top, int left, int bottom, int right, int lines, std::uint8_t attribute) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) At(s, r, c) = r + lines <= bottom ? At(s, r + lines, c) : Cell{" ", attribute};
}

void LineFeed(Screen& s) {
  if (++s.row >= s.rows) {
    ScrollShadow(s, 0, 0, s.rows - 1, s.columns - 1, 1, s.attribute);
    s.row = s.rows - 1;
  }
}

void PutGlyph(Screen& s, std::string glyph) {
  if (s.column >= s.columns) {
    s.column = 0;
    LineFeed(s);
  }
  At(s, s.row, s.column) = Cell{std::move(glyph), s.attribute};
  ++s.column;
}

void ApplySgr(Screen& s, std::string_view params) {
  std::vector<int> values;
  int v = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      values.push_back(any ? v : 0);
      v = 0;
      any = false;
    }
  }
  values.push_back(any ? v : 0);
  auto ansiToIbm = [](int a) {
    for (int i = 0; i < 8; ++i)
      if (kIbmToAnsi[i] == a) return i;
    return 7;
  };
  for (int p : values) {
    std::uint8_t& a = s.attribute;
    if (p == 0)
      a = 7;
    else if (p == 1)
      a |= 0x08;
    else if (p == 22)
      a &= static_cast<std::uint8_t>(~0x08);
    else if (p == 5)
      a |= 0x80;
    else if (p == 25)
      a &= 0x7F;
    else if (p == 7)
      a = static_cast<std::uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    else if (p >= 30 && p <= 37)
      a = static_cast<std::uint8_t>((a & 0xF8) | ansiToIbm(p - 30));
    else if (p == 39)
      a = static_cast<std::uint8_t>((a & 0xF8) | 7);
    else if (p >= 40 && p <= 47)
      a = static_cast<std::uint8_t>((a & 0x8F) | (ansiToIbm(p - 40) << 4));
    else if (p == 49)
      a &= 0x8F;
    else if (p >= 90 && p <= 97)
      a = static_cast<std::uint8_t>((a & 0xF0) | 0x08 | ansiToIbm(p - 90));
  }
}

void ApplyCsi(Screen& s, std::string_view params, char final) {
  const int n = CsiParameter(params, 0, 1);
  switch (final) {
    case 'm': ApplySgr(s, params); break;
    case 'H':
    case 'f':
      s.row = std::clamp(CsiParameter(params, 0, 1) - 1, 0, s.rows - 1);
      s.column = std::clamp(CsiParameter(params, 1, 1) - 1, 0, s.columns - 1);
      break;
    case 'A': s.row = std::max(0, s.row - n); break;
    case 'B': s.row = std::min(s.rows - 1, s.row + n); break;
    case 'C': s.column = std::min(s.columns - 1, s.column + n); break;
    case 'D': s.column = std::max(0, s.column - n); break;
    case 'G': s.column = std::clamp(n - 1, 0, s.columns - 1); break;
    case 'J': {
      const int mode = CsiParameter(params, 0, 0);
      const int from = mode == 0 ? s.row * s.columns + s.column : 0;
      const int to = mode == 1 ? s.row * s.columns + s.column + 1 : s.rows * s.columns;
      s.allBlank = false;
      for (int i = from; i < to; ++i) s.cells[static_cast<std::size_t>(i)] = Cell{" ", s.attribute};
      break;
    }
    case 'K': {
      const int mode = CsiParameter(params, 0, 0);
      const int from = mode == 0 ? s.column : 0, to = mode == 1 ? s.column + 1 : s.columns;
      for (int c = from; c < to; ++c) At(s, s.row, c) = Cell{" ", s.attribute};
      break;
    }
    default: break;
  }
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Interprets text for the shadow; returns how many bytes were consumed (an
// incomplete sequence at the end is left for the next write).
std::size_t Interpret(Screen& s, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B) {
      if (i + 1 >= text.size()) return i;
      const char kind = text[i + 1];
      if (kind == '[') {
        std::size_t j = i + 2;
        while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E)) ++j;
        if (j >= text.size()) return i;
        ApplyCsi(s, text.substr(i + 2, j - i - 2), text[j]);
        i = j + 1;
      } else if (kind == ']') {
        std::size_t j = i + 2;
        while (j < text.size() && text[j] != '\a' && !(text[j] == '\x1b' && j + 1 < text.size() && text[j + 1] == '\\'))
          ++j;
        if (j >= text.size()) return i;
        i = j + (text[j] == '\a' ? 1 : 2);
      } else {
        i += 2;
      }
      continue;
    }
    if (c == '\r') {
      s.column = 0;
      ++i;
      continue;
    }
    if (c == '\n') {
      LineFeed(s);
      ++i;
      continue;
    }
    if (c == '\b') {
      if (s.column > 0) --s.column;
      ++i;
      continue;
    }
    if (c == '\a' || c < 0x20 || c == 0x7F) {
      if (c == '\t') s.column = std::min(s.columns, (s.column / 8 + 1) * 8);
      ++i;
      continue;
    }
    const std::size_t len = Utf8Length(c);
    if (i + len > text.size()) return i;
    std::size_t decoded = 1;
    const long cp = len > 1 ? DecodeUtf8(text, i, decoded) : -1;
    const int cells = cp < 0 ? 1 : CharacterCells(cp);
    if (cells == 0 && s.column > 0) {
      // A combining mark joins the character before it.
      At(s, s.row, s.column - 1).ch += std::string(text.substr(i, len));
    } else {
      if (cells == 2 && s.column == s.columns - 1) PutGlyph(s, " ");  // the terminal wraps a wide character whole
      PutGlyph(s, std::string(text.substr(i, len)));
      if (cells == 2) PutGlyph(s, "");
    }
    i += len;
  }
  return i;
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

// Sends out (cells and their colours) with the cursor saved around it and the
// current colours set again after it.
void SendKeepingCursor(const Screen& s, const std::string& out) {
  if (out.empty()) return;
  TerminalWrite(
      "\x1b"
      "7" +
      out + SgrFor(s.attribute) +
      "\x1b"
      "8");
}

}  // namespace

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

void ConsoleWrite(std::string_view text) {
  Screen& s = Sized();
  std::string translated;
  if (s.cp437) {
    for (unsigned char c : text) {
      if (c >= 0x80)
        translated += Cp437Glyph(c);
      else
        translated += static_cast<char>(c);
    }
    text = translated;
  }
  std::string work = s.pending + std::string(text);
  const std::size_t used = Interpret(s, work);
  s.pending = work.substr(used);
  if (s.pending.size() > 64) s.pending.clear();  // never hold back runaway garbage
  TerminalWrite(text);
}

void NoteConsoleEcho(std::string_view text) {
  Screen& s = Sized();
  std::string work = s.pending + std::string(text);
  s.pending = work.substr(Interpret(s, work));
  if (s.pending.size() > 64) s.pending.clear();
}

void WriteCells(int row, int column, std::string_view text, std::uint8_t attribute, bool translate) {
  Screen& s = Sized();
  if (row < 0 || row >= s.rows || column < 0 || column >= s.columns) return;
  std::string out =
      "\x1b"
      "7" +
      CursorTo(row, column) + SgrFor(attribute);
  int r = row, c = column;
  std::size_t i = 0;
  while (i < text.size() && r < s.rows) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    std::string glyph;
    if (translate && (ch < 0x20 || ch >= 0x7F)) {
      glyph = std::string(Cp437Glyph(ch));
      ++i;
    } else {
      const std::size_t len = std::min(Utf8Length(ch), text.size() - i);
      glyph = std::string(text.substr(i, len));
      if (ch < 0x20) glyph = " ";
      i += len;
    }
    At(s, r, c) = Cell{glyph, attribute};
    if (Deferring()) Defer(s, r, c, Pending::Coloured);
    out += glyph;
    if (++c >= s.columns) {
      c = 0;
      if (++r < s.rows) out += CursorTo(r, c);
    }
  }
  if (Deferring()) return;
  out += SgrFor(s.attribute) +
         "\x1b"
         "8";
  TerminalWrite(out);
}

// Attribute 7 is how the shell's plain text stands in the shadow: it goes back
// in the terminal's own colours, and its blanks are erased rather than
// written, so the cells are again what they were before anything covered them.
void PutCells(int row, int column, const std::vector<Cell>& cells) {
  Screen& s = Sized();
  if (row < 0 || row >= s.rows || column < 0 || column >= s.columns || cells.empty()) return;
  std::string out =
      "\x1b"
      "7" +
      CursorTo(row, column);
  int current = -1;
  const int count = std::min(static_cast<int>(cells.size()), s.columns - column);
  if (Deferring()) {
    for (int i = 0; i < count; ++i) {
      At(s, row, column + i) = cells[static_cast<std::size_t>(i)];
      Defer(s, row, column + i, Pending::Plain);
    }
    return;
  }
  for (int i = 0; i < count;) {
    const Cell& cell = cells[static_cast<std::size_t>(i)];
    At(s, row, column + i) = cell;
    if (cell.attribute == 7 && cell.ch == " ") {
      int blanks = 1;
      while (i + blanks < count && cells[static_cast<std::size_t>(i + blanks)].attribute == 7 &&
             cells[static_cast<std::size_t>(i + blanks)].ch == " ")
        At(s, row, column + i + blanks) = cells[static_cast<std::size_t>(i + blanks)], ++blanks;
      if (current != 0) out += "\x1b[0m";
      current = 0;
      out += "\x1b[" + std::to_string(blanks) + "X";
      i += blanks;
      if (i < count) out += "\x1b[" + std::to_string(blanks) + "C";
      continue;
    }
    const int wanted = cell.attribute == 7 ? 0 : 0x100 + cell.attribute;
    if (wanted != current) out += wanted == 0 ? std::string("\x1b[0m") : SgrFor(cell.attribute);
    current = wanted;
    out += cell.ch;
    ++i;
  }
  out += SgrFor(s.attribute) +
         "\x1b"
         "8";
  TerminalWrite(out);
}

ScreenBatch::ScreenBatch() { ++TheBatch().depth; }

ScreenBatch::~ScreenBatch() {
  Batch& batch = TheBatch();
  if (--batch.depth > 0) return;
  Screen& s = TheScreen();
  const std::vector<Pending> cells = std::move(batch.cells);
  batch.cells.clear();
  if (cells.size() != s.cells.size()) return;  // resized meanwhile: the window draws again
  std::string out;
  int current = -1;  // 0: the terminal's own colours, else 0x100 + attribute
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.columns; ++c) {
      const std::size_t index = static_cast<std::size_t>(r * s.columns + c);
      if (cells[index] == Pending::None) continue;
      if (c == 0 || cells[index - 1] == Pending::None) out += CursorTo(r, c);
      const Cell& cell = s.cells[index];
      const int wanted = cells[index] == Pending::Plain && cell.attribute == 7 ? 0 : 0x100 + cell.attribute;
      if (wanted != current) out += wanted == 0 ? std::string("\x1b[0m") : SgrFor(cell.attribute);
      current = wanted;
      out += cell.ch;
    }
  SendKeepingCursor(s, out);
}

namespace {

bool SameCell(const Cell& a, const Cell& b) { return a.attribute == b.attribute && a.ch == b.ch; }

// Equal cells between two changes that are cheaper to send again than to
// jump over with a cursor move.
constexpr int kShortGap = 4;

// What the terminal was last told: the attribute and where the cursor is
// (-1: not known).
struct Pen {
  int attribute = -1;
  int row = -1, column = -1;
};

// The shortest move to (r, c): none, to the start of the next row, forward
// on the same row, or to the position.
void MovePen(Pen& pen, int r, int c, std::string& out) {
  if (pen.row == r && pen.column == c) return;
  if (c == 0 && pen.row >= 0 && pen.row == r - 1)
    out += "\r\n";
  else if (pen.row == r && pen.column >= 0 && c > pen.column)
    out += "\x1b[" + std::to_string(c - pen.column) + "C";
  else
    out += CursorTo(r, c);
  pen.row = r;
  pen.column = c;
}

void SetPen(Pen& pen, std::uint8_t attribute, std::string& out) {
  if (pen.attribute != attribute) out += SgrFor(attribute);
  pen.attribute = attribute;
}

// Appends the changed cells of one row.
void AppendRowChanges(Screen& s, int r, const std::vector<Cell>& want, bool whole, Pen& pen, std::string& out) {
  const Cell blank{" ", want.empty() ? std::uint8_t{7} : want.back().attribute};
  auto wanted = [&](int c) -> const Cell& {
    return c < static_cast<int>(want.size()) ? want[static_cast<std::size_t>(c)] : blank;
  };
  auto shown = [&](int c) { return !whole && SameCell(At(s, r, c), wanted(c)); };
  // From tail on the row is blanks, which a line erase gives when their
  // background is black (what terminals erase with).
  int tail = s.columns;
  while (tail > 0 && SameCell(wanted(tail - 1), blank)) --tail;
  const bool erasable = (blank.attribute & 0x70) == 0;
  for (int c = 0; c < s.columns;) {
    if (shown(c)) {
      ++c;
      continue;
    }
    // A run of changes starts on a whole character, old or new.
    if (c > 0 && (wanted(c).ch.empty() || At(s, r, c).ch.empty())) --c;
    MovePen(pen, r, c, out);
    while (c < s.columns) {
      if (c >= tail && erasable) {
        bool stale = whole;  // the erase only when something is left to erase
        for (int k = c; k < s.columns && !stale; ++k) stale = !SameCell(At(s, r, k), blank);
        if (stale) {
          SetPen(pen, blank.attribute, out);
          out += "\x1b[K";
          for (; c < s.columns; ++c) At(s, r, c) = blank;
        }
        break;
      }
      if (shown(c)) {  // go on over a few equal cells only when a change follows them
        int k = c;
        while (k < s.columns && k - c < kShortGap && shown(k)) ++k;
        if (k == s.columns || k - c >= kShortGap) break;
      }
      const Cell& cell = wanted(c);
      SetPen(pen, cell.attribute, out);
      out += cell.ch;  // a right half adds nothing: the terminal moved past it
      At(s, r, c) = cell;
      pen.column = ++c;
    }
  }
}

}  // namespace

void UpdateRows(int first, const std::vector<std::vector<Cell>>& rows, bool whole) {
  Screen& s = Sized();
  std::string out;
  Pen pen;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = first + static_cast<int>(i);
    if (r < 0 || r >= s.rows) continue;
    AppendRowChanges(s, r, rows[i], whole, pen, out);
  }
  SendKeepingCursor(s, out);
}

Cell ReadCell(int row, int column) {
  Screen& s = Sized();
  if (row < 0 || row >= s.rows || column < 0 || column >= s.columns) return Cell{};
  return At(s, row, column);
}

void ScrollUp(int top, int left, int bottom, int right, int lines, std::uint8_t attribute) {
  Screen& s = Sized();
  top = std::clamp(top, 0, s.rows - 1);
  bottom = std::clamp(bottom, 0, s.rows - 1);
  left = std::clamp(left, 0, s.columns - 1);
  right = std::clamp(right, 0, s.columns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  ScrollShadow(s, top, left, bottom, right, lines, attribute);
  // Redraw the region from the shadow, cell by cell, keeping the cursor.
  std::string out =
      "\x1b"
      "7";
  for (int r = top; r <= bottom; ++r) {
    out += CursorTo(r, left);
    std::uint8_t current = 0xFF;
    for (int c = left; c <= right; ++c) {
      const Cell& cell = At(s, r, c);
      if (cell.attribute != current) out += SgrFor(current = cell.attribute);
      out += cell.ch;
    }
  }
  out += SgrFor(s.attribute) +
         "\x1b"
         "8";
  TerminalWrite(out);
}

void ScrollRows(int top, int bottom, int lines, std::uint8_t attribute) {
  Screen& s = Sized();
  top = std::clamp(top, 0, s.rows - 1);
  bottom = std::clamp(bottom, 0, s.rows - 1);
  const int height = bottom - top + 1;
  if (top > bottom || lines == 0) return;
  lines = std::clamp(lines, -height, height);
  if (lines > 0) {
    ScrollShadow(s, top, 0, bottom, s.columns - 1, lines, attribute);
  } else {
    for (int r = bottom; r >= top; --r)
      for (int c = 0; c < s.columns; ++c) At(s, r, c) = r + lines >= top ? At(s, r + lines, c) : Cell{" ", attribute};
  }
  // The region, the blank rows' colour, the scroll, the whole screen as the
  // region again; the cursor (which setting the region moves) put back.
  TerminalWrite(
      "\x1b"
      "7\x1b[" +
      std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r" + SgrFor(attribute) + "\x1b[" +
      std::to_string(std::abs(lines)) + (lines > 0 ? "S" : "T") + "\x1b[r" + SgrFor(s.attribute) +
      "\x1b"
      "8");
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
