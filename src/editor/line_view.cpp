/*
 * Keeps one edited line on the screen in step with its text while writing as little as possible.
 * Text is split into characters, each is given a cell counted from column 0 of the line's first
 * row, and a cell becomes a row and column by dividing by the screen width. Begin has to run
 * first, as it sets the size and start that all later placing uses. Each Show compares the new
 * text with the one it remembers, makes room at the bottom, writes the changed tail and remembers
 * the result for the next call.
 */
#include "editor/line_view.h"

#include <algorithm>

#include "os/console.h"
#include "text/utf8.h"

namespace kesh {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool Utf8Text() { return !os::CodePage437(); }

// One character: its length and cells (tabs are placed by the layout).
struct Character {
  std::size_t bytes;
  int cells;
  bool valid;
};

// Needs pos inside the text. Bytes that do not decode count as one byte and one cell, so callers
// that step through the text always move on. An "e" followed by a two-byte combining accent gives
// 3 bytes and 1 cell.
Character Measure(std::string_view text, std::size_t pos) {
  if (!Utf8Text()) return {1, 1, true};
  std::size_t length = 1;
  const long cp = DecodeUtf8(text, pos, length);
  if (cp < 0) return {1, 1, false};
  const int cells = cp < 0x20 ? 1 : CharacterCells(cp);
  std::size_t end = pos + length;
  // Combining marks belong to the character before them.
  while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
    std::size_t next = 1;
    const long mark = DecodeUtf8(text, end, next);
    if (mark < 0 || CharacterCells(mark) != 0) break;
    end += next;
  }
  // At least one cell even for a mark with no base character; Glyphs writes a blank in front of it
  // to match.
  return {end - pos, std::max(cells, 1), true};
}

}  // namespace

std::size_t NextCharacter(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  return pos + Measure(text, pos).bytes;
}

// UTF-8 cannot be split into characters backwards, since marks join what precedes them. So it goes
// back to an ASCII byte, the text's start or about 32 bytes, then steps forward to the character
// that reaches pos. With "a", "e" and a two-byte accent, pos 4 goes back to byte 1, whose
// character ends at 4, so 1 is returned.
std::size_t PreviousCharacter(std::string_view text, std::size_t pos) {
  if (pos == 0) return 0;
  std::size_t start = pos - 1;
  if (Utf8Text()) {
    // Back to a byte that can start a character, then forward in steps.
    std::size_t lead = start;
    for (int i = 0; i < 16 && lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80; ++i) --lead;
    std::size_t from = lead;
    while (from > 0 && pos - from < 32 && static_cast<unsigned char>(text[from]) >= 0x80) --from;
    for (std::size_t p = from; p < pos;) {
      const std::size_t next = NextCharacter(text, p);
      if (next >= pos) return p;
      p = next;
    }
  }
  return start;
}

LineView::LineView(ScreenSink& screen, ViewStyle style) : screen_(screen), style_(style) {}

void LineView::Begin() {
  // Sizes are at least 1 because the columns serve as a divisor throughout.
  rows_ = std::max(1, screen_.Rows());
  columns_ = std::max(1, screen_.Columns());
  screen_.GetCursor(startRow_, startColumn_);
  startColumn_ = std::clamp(startColumn_, 0, columns_ - 1);
  shown_.clear();
  shownLayout_.clear();
  shownEnd_ = startColumn_;
  at_ = startColumn_;
}

std::vector<LineView::Placed> LineView::Layout(std::string_view text) const {
  std::vector<Placed> out;
  // Cells include the start column, so the first character after a 5-column prompt has cell 5.
  int cell = startColumn_;
  for (std::size_t pos = 0; pos < text.size();) {
    const Character c = Measure(text, pos);
    const int column = cell % columns_;
    int width = style_.password ? 1 : c.cells;
    bool padded = false;
    if (text[pos] == '\t' && !style_.password) {
      // A tab stops at the row's edge: from column 10 of 80 it covers 6 cells, from column 76 of
      // 78 only 2.
      width = std::min(8 - column % 8, columns_ - column);
    } else if (width > 1 && column + width > columns_) {
      // At column 79 of 80 a two-cell character moves on to cell 80, and the cell left over is
      // marked as padding.
      cell += columns_ - column;  // a wide character never splits across rows
      padded = true;
    }
    out.push_back(Placed{pos, c.bytes, cell, width, padded});
    cell += width;
    pos += c.bytes;
  }
  return out;
}

int LineView::EndCell(const std::vector<Placed>& layout) const {
  return layout.empty() ? startColumn_ : layout.back().cell + layout.back().width;
}

// The layout is sorted by byte, which the binary search relies on. A byte inside a character gives
// the cell of the next one, and a byte past the last character gives the end cell.
int LineView::CellOf(const std::vector<Placed>& layout, std::size_t byte) const {
  const auto it =
      std::lower_bound(layout.begin(), layout.end(), byte, [](const Placed& p, std::size_t b) { return p.byte < b; });
  return it == layout.end() ? EndCell(layout) : it->cell;
}

std::string LineView::Glyphs(std::string_view text, const Placed& placed) const {
  std::string out;
  // The blank fills the cell skipped at the end of the row before, so older text does not stay
  // there.
  if (placed.padded) out += ' ';
  const unsigned char lead = static_cast<unsigned char>(text[placed.byte]);
  if (style_.password) return out + "*";
  if (lead == '\t') return out.append(static_cast<std::size_t>(placed.width), ' ');
  if (lead < 0x20 || lead == 0x7F) return out.append(os::Cp437Glyph(lead));
  const std::string_view bytes = text.substr(placed.byte, placed.bytes);
  if (lead >= 0x80 && Utf8Text()) {
    std::size_t length = 1;
    if (DecodeUtf8(text, placed.byte, length) < 0) return out.append(kReplacement);
    if (Measure(text, placed.byte).cells == 1 && CharacterCells(DecodeUtf8(text, placed.byte, length)) == 0)
      out += ' ';  // a combining mark with nothing before it to sit on
  }
  return out.append(bytes);
}

// Scrolls before anything is written, so that the start row is known to move with the text. With
// 25 rows of 80, start row 23 and last cell 200, the last row would be 25: one line is scrolled
// and the start row becomes 22. It goes negative when the line has more rows than the screen.
void LineView::MakeRoom(int lastCell) {
  const int lastRow = startRow_ + lastCell / columns_;
  if (lastRow < rows_) return;
  const int lines = lastRow - (rows_ - 1);
  screen_.MoveCursor(rows_ - 1, 0);
  for (int i = 0; i < lines; ++i) screen_.LineEnd();
  startRow_ -= lines;
  // The cursor was moved to the bottom row, so the next Place must not skip its move.
  at_ = -1;
}

void LineView::Place(int cell) {
  // A cursor just past the right edge waits there for the next character:
  // it must be moved to the next row explicitly.
  if (cell == at_ && !(cell % columns_ == 0 && cell > startColumn_)) return;
  screen_.MoveCursor(std::max(0, startRow_ + cell / columns_), cell % columns_);
  at_ = cell;
}

void LineView::Show(std::string_view text, std::size_t cursor) {
  const std::vector<Placed> layout = Layout(text);
  // Counts the leading bytes that both texts share. For "abc" turned into "abXc" it is 2, and
  // drawing starts at "X".
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(shown_.begin(), shown_.end(), text.begin(), text.end()).first - shown_.begin());
  const int newEnd = EndCell(layout);
  const int cursorCell = CellOf(layout, cursor);
  // The old end counts too, because blanks may be written up to there.
  MakeRoom(std::max({newEnd, cursorCell, shownEnd_}));
  if (common < text.size() || common < shown_.size()) {
    // From the character that holds the first change on.
    auto first = std::upper_bound(layout.begin(), layout.end(), common,
                                  [](std::size_t b, const Placed& p) { return b < p.byte; });
    if (first != layout.begin()) --first;
    // Happens when the new text is the old one cut short: nothing is left to draw, only the lost
    // cells to blank.
    if (first != layout.end() && first->byte + first->bytes <= common) ++first;
    const int from = first == layout.end() ? newEnd : first->cell - (first->padded ? 1 : 0);
    std::string out;
    for (auto it = first; it != layout.end(); ++it) out += Glyphs(text, *it);
    int written = newEnd;
    if (shownEnd_ > newEnd) {
      out.append(static_cast<std::size_t>(shownEnd_ - newEnd), ' ');
      written = shownEnd_;
    }
    if (!out.empty()) {
      Place(from);
      screen_.Write(out, style_.attribute);
      at_ = written;
    }
  }
  shown_.assign(text);
  shownLayout_ = layout;
  shownEnd_ = newEnd;
  Place(cursorCell);
}

void LineView::Resize(std::string_view text, std::size_t cursor) {
  rows_ = std::max(1, screen_.Rows());
  columns_ = std::max(1, screen_.Columns());
  // The terminal has reflowed what it showed: the cursor is still on the
  // line; find the line's start from where the cursor really is.
  startColumn_ = std::min(startColumn_, columns_ - 1);
  const std::vector<Placed> layout = Layout(shown_);
  // Rows above the cursor are worked out at the new width. At 40 columns a cursor in cell 90 is
  // two rows down, so a reported row 10 puts the start at row 8.
  const int newCursor = CellOf(layout, std::min(cursor, shown_.size()));
  int row = 0, column = 0;
  screen_.QueryCursor(row, column);
  startRow_ = std::max(0, row - newCursor / columns_);
  screen_.MoveCursor(startRow_, startColumn_);
  screen_.ClearToEnd();
  // Forgetting what was shown makes the following Show draw the whole text.
  shown_.clear();
  shownLayout_.clear();
  shownEnd_ = startColumn_;
  at_ = startColumn_;
  Show(text, cursor);
}

void LineView::MoveToEnd() { Place(shownEnd_); }

}  // namespace kesh
