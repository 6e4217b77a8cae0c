// Whole rows of cells brought onto the screen: only what the screen does not
// already show is sent, with the shortest cursor moves.
#include <string>
#include <vector>

#include "os/console.h"
#include "os/console_shadow.h"

namespace kesh::os {
using namespace shadow;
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

// Row r from column c on as blanks through a line erase, sent only when the
// screen shows something else there (or may: whole).
void EraseRest(Screen& s, int r, int c, const Cell& blank, bool whole, Pen& pen, std::string& out) {
  bool stale = whole;
  for (int k = c; k < s.columns && !stale; ++k) stale = !SameCell(At(s, r, k), blank);
  if (!stale) return;
  SetPen(pen, blank.attribute, out);
  out += "\x1b[K";
  for (; c < s.columns; ++c) At(s, r, c) = blank;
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
        EraseRest(s, r, c, blank, whole, pen, out);
        c = s.columns;  // the rest is blanks, erased or shown already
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

}  // namespace kesh::os
