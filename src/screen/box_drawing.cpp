// Lines and boxes that join the line characters already on the screen.
#include "screen/box_drawing.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "config/options.h"
#include "os/console.h"
#include "os/clock.h"
#include "os/cpu_info.h"

namespace kesh {
namespace {

constexpr unsigned char kFirstBox = 179, kLastBox = 218;

// Connections of the characters 179 to 218, in order.
constexpr std::array<unsigned char, kLastBox - kFirstBox + 1> kConnections = {
    0x03, 0x0B, 0x1B, 0x2B, 0x2A, 0x1A, 0x3B, 0x23, 0x3A, 0x39,  // 179-188
    0x29, 0x19, 0x0A, 0x05, 0x0D, 0x0E, 0x07, 0x0C, 0x0F, 0x17,  // 189-198
    0x27, 0x35, 0x36, 0x3D, 0x3E, 0x37, 0x1C, 0x3F, 0x1D, 0x2D,  // 199-208
    0x1E, 0x2E, 0x25, 0x15, 0x16, 0x26, 0x2F, 0x1F, 0x09, 0x06,  // 209-218
};

constexpr unsigned kVertical = kConnectUp | kConnectDown, kHorizontal = kConnectLeft | kConnectRight;

// A double bit without a connection on its axis says nothing; one direction
// alone on the only axis is drawn as that axis's straight line.
constexpr unsigned Normalised(unsigned set) {
  // For example 0x11 (up, double horizontal) loses the double bit for want of a horizontal
  // connection, and the lone up becomes 0x03, character 179.
  if (!(set & kHorizontal)) set &= ~kDoubleHorizontal;
  if (!(set & kVertical)) set &= ~kDoubleVertical;
  if (!(set & kHorizontal) && (set & kVertical)) set |= kVertical;
  if (!(set & kVertical) && (set & kHorizontal)) set |= kHorizontal;
  return set;
}

// Inverts kConnections for all 64 bit sets. The 40 characters cover every normalised set that has
// a connection, so only sets without one stay blank.
constexpr std::array<unsigned char, 64> BuildReverse() {
  std::array<unsigned char, 64> reverse{};
  for (unsigned set = 0; set < 64; ++set) {
    reverse[set] = ' ';
    const unsigned wanted = Normalised(set);
    for (std::size_t i = 0; i < kConnections.size(); ++i)
      if (kConnections[i] == wanted) reverse[set] = static_cast<unsigned char>(kFirstBox + i);
  }
  return reverse;
}

constexpr std::array<unsigned char, 64> kReverse = BuildReverse();

// Cells outside the screen connect to nothing: negative positions are caught here, those past the
// far edges in BoxCharacterAt. Joined can therefore ask for neighbours without checking the edges.
unsigned ConnectionsAt(int row, int column) {
  if (row < 0 || column < 0) return 0;
  return BoxConnections(BoxCharacterAt(row, column));
}

// The character for cell i of a line over an existing line character.
unsigned char Joined(unsigned existing, int row, int column, int i, int last, bool vertical, bool dbl) {
  unsigned set = existing;
  if (vertical) {
    // The new line decides its own axis, single or double; the crossing axis keeps its old style.
    // A side arm survives only if the neighbour reaches back. A single vertical line through a run
    // of 205 (0x1C) gives 0x1F, character 216.
    set = (set & ~kDoubleVertical) | kVertical | (dbl ? kDoubleVertical : 0u);
    if (!(ConnectionsAt(row, column - 1) & kConnectRight)) set &= ~kConnectLeft;
    if (!(ConnectionsAt(row, column + 1) & kConnectLeft)) set &= ~kConnectRight;
    // At the ends, the arm pointing away from the line stays only if the cell beyond connects to
    // it. Starting on a run of 196 with a blank above, 0x0F loses its up bit and becomes 0x0E,
    // character 194.
    if (i == 0 && !(ConnectionsAt(row - 1, column) & kConnectDown)) set &= ~kConnectUp;
    if (i == last && !(ConnectionsAt(row + 1, column) & kConnectUp)) set &= ~kConnectDown;
  } else {
    set = (set & ~kDoubleHorizontal) | kHorizontal | (dbl ? kDoubleHorizontal : 0u);
    if (!(ConnectionsAt(row - 1, column) & kConnectDown)) set &= ~kConnectUp;
    if (!(ConnectionsAt(row + 1, column) & kConnectUp)) set &= ~kConnectDown;
    if (i == 0 && !(ConnectionsAt(row, column - 1) & kConnectRight)) set &= ~kConnectLeft;
    if (i == last && !(ConnectionsAt(row, column + 1) & kConnectLeft)) set &= ~kConnectRight;
  }
  return BoxCharacter(set);
}

}  // namespace

// A ScreenRows option other than 0 overrides the console's own height.
int ScreenLastRow() {
  const int rows = Options().ScreenRows;
  return (rows != 0 ? rows : os::ScreenRows()) - 1;
}

int ScreenColumnCount() { return os::ScreenColumns(); }

bool ValidScreenPosition(int row, int column) {
  return row >= 0 && row <= ScreenLastRow() && column >= 0 && column < ScreenColumnCount();
}

unsigned BoxConnections(unsigned char ch) {
  return ch >= kFirstBox && ch <= kLastBox ? kConnections[ch - kFirstBox] : 0;
}

// The mask keeps the index inside the 64 entries whatever other bits are passed.
unsigned char BoxCharacter(unsigned connections) { return kReverse[connections & 0x3F]; }

unsigned char BoxCharacterAt(int row, int column) {
  if (row > ScreenLastRow() || column >= ScreenColumnCount()) return 0;
  const std::string glyph = os::ReadCell(row, column).ch;
  // The console keeps a cell's character as a string, so the code is found by comparing it with
  // the glyph of each line character.
  for (unsigned c = kFirstBox; c <= kLastBox; ++c)
    if (os::Cp437Glyph(static_cast<unsigned char>(c)) == glyph) return static_cast<unsigned char>(c);
  return 0;
}

void DrawLine(int row, int column, int length, int style, bool vertical, std::uint8_t colour, bool joinAlong) {
  if (!ValidScreenPosition(row, column)) return;
  const int room = vertical ? ScreenLastRow() + 1 - row : ScreenColumnCount() - column;
  // On a 25-row screen, a vertical line from row 20 has room for 5 cells.
  length = std::min({length, 255, room});
  if (length <= 0) return;
  const bool dbl = style != 1;
  const unsigned char plain = style == 0 ? kFullBlock : vertical ? (dbl ? 186 : 179) : (dbl ? 205 : 196);
  // The whole text is built before anything is written, so Joined sees the screen as it was before
  // this line.
  std::string text;
  for (int i = 0; i < length; ++i) {
    const int r = vertical ? row + i : row, c = vertical ? column : column + i;
    unsigned char ch = plain;
    const unsigned existing = style == 0 ? 0 : ConnectionsAt(r, c);
    // Without joinAlong only the two end cells join, and the cells between replace what they
    // cross.
    if (existing != 0 && (joinAlong || i == 0 || i == length - 1))
      ch = Joined(existing, r, c, i, length - 1, vertical, dbl);
    text += static_cast<char>(ch);
  }
  if (!vertical) {
    os::WriteCells(row, column, text, colour, true);
    return;
  }
  for (int i = 0; i < length; ++i) os::WriteCells(row + i, column, text.substr(i, 1), colour, true);
}

void DrawBox(bool join, unsigned options, int fillColour, std::uint8_t colour, int style, int right, int bottom,
             int left, int top) {
  const int horizontalStyle = style == 0 ? 0 : (style == 2 || style == 4) ? 2 : 1;
  const int verticalStyle = style == 0 ? 0 : (style == 2 || style == 3) ? 2 : 1;
  auto step = [&](int t, int l, int b, int r) {
    // Filling also blanks the cells under the border, so a filled box can join only lines outside
    // it.
    if (fillColour != kNoFill) {
      const std::string blanks(static_cast<std::size_t>(r - l + 1), ' ');
      for (int row = t; row <= b; ++row) os::WriteCells(row, l, blanks, static_cast<std::uint8_t>(fillColour));
    }
    // The horizontal sides come first, and the vertical ones then turn their ends into corners. At
    // the top left, 196 gains up and down (0x0F), then loses left and up where nothing connects,
    // leaving 0x06, character 218.
    DrawLine(t, l, r - l + 1, horizontalStyle, false, colour, false);
    DrawLine(b, l, r - l + 1, horizontalStyle, false, colour, false);
    DrawLine(t, l, b - t + 1, verticalStyle, true, colour, false);
    DrawLine(t, r, b - t + 1, verticalStyle, true, colour, false);
  };
  (void)join;  // lines always join the line characters already there
  if (!(options & kBoxZoom)) {
    step(top, left, bottom, right);
  } else {
    // Each larger frame has to erase the one before it, so zooming always needs a fill; without
    // one given, the attribute under the cursor is used.
    if (fillColour == kNoFill) {
      int row = 0, column = 0;
      os::GetCursor(row, column);
      fillColour = os::ReadCell(row, column).attribute;
    }
    const int centreRow = (top + bottom) / 2, centreColumn = (left + right) / 2;
    const int h = std::max(1, centreRow - top), w = std::max(1, centreColumn - left);
    // The longer axis takes larger steps so that both arrive at about the same time: rows 2 to 22
    // and columns 10 to 70 give h 10 and w 30, so 1 row and 3 columns a step.
    const int rowStep = w < h ? h / w : 1, columnStep = w < h ? 1 : w / h;
    const bool tickWait = os::ProcessorType() > 386;
    int t = centreRow, b = centreRow, l = centreColumn, r = centreColumn;
    for (;;) {
      step(t, l, b, r);
      // Tested after drawing, so the full-size frame is drawn too. The clamps below make each edge
      // stop exactly on its target, even when one axis arrives earlier.
      if (t == top && b == bottom && l == left && r == right) break;
      t = std::max(top, t - rowStep);
      b = std::min(bottom, b + rowStep);
      l = std::max(left, l - columnStep);
      r = std::min(right, r + columnStep);
      if (tickWait) os::SleepMilliseconds(55);
    }
  }
  if (!(options & kBoxShadow)) return;
  auto shade = [](int row, int from, int to) {
    if (row > ScreenLastRow()) return;
    to = std::min(to, ScreenColumnCount() - 1);
    std::vector<os::Cell> cells;
    // The characters stay and only their attribute becomes 7. Cells beyond the right or bottom
    // edge of the screen are left out.
    for (int c = from; c <= to; ++c) cells.push_back({os::ReadCell(row, c).ch, 7});
    if (!cells.empty()) os::PutCells(row, from, cells);
  };
  // For rows 5 to 10 and columns 20 to 40, this shades columns 22 to 40 of row 11, then columns 41
  // and 42 of rows 6 to 11.
  shade(bottom + 1, left + 2, right);
  for (int row = top + 1; row <= bottom + 1; ++row) shade(row, right + 1, right + 2);
}

void DrawPopupFrame(int top, int left, int bottom, int right, std::string_view title, std::uint8_t colour) {
  DrawBox(true, kBoxShadow, colour, colour, 1, right, bottom, left, top);
  // The title may use only the cells between the corners; the lower bound of 0 keeps a very narrow
  // frame from giving a negative length.
  title = title.substr(0, static_cast<std::size_t>(std::max(0, right - left - 1)));
  // With left 10, right 30 and a 5-character title, it starts at column 18 and leaves 8 border
  // cells on either side.
  if (!title.empty())
    os::WriteCells(top, left + (right - left - static_cast<int>(title.size()) + 1) / 2, title, colour);
}

}  // namespace kesh
