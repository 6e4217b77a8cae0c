// Cells written at a position, put back, batched into one write, read back
// and scrolled: the shadow changes first, the terminal gets the difference.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/console.h"
#include "os/console_shadow.h"
#include "os/terminal.h"
#include "text/utf8.h"

namespace kesh::os {
using namespace shadow;
namespace {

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

}  // namespace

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
      const std::size_t len = std::min(Utf8SequenceLength(ch), text.size() - i);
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

}  // namespace kesh::os
