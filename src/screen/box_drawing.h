// Box-drawing on the screen: the connections of the code page 437 line
// characters, lines that join what is already drawn, and framed boxes.
// Everything is written through the console's cells; the cursor never moves.
#pragma once
#include <cstdint>
#include <string_view>

namespace kesh {

// The screen the full-screen commands use: rows 0 to ScreenLastRow(),
// columns 0 to ScreenColumnCount() - 1.
int ScreenLastRow();
int ScreenColumnCount();
bool ValidScreenPosition(int row, int column);

// Connection bits of a line character.
enum BoxConnection : unsigned {
  kConnectUp = 0x01,
  kConnectDown = 0x02,
  kConnectRight = 0x04,
  kConnectLeft = 0x08,
  kDoubleHorizontal = 0x10,
  kDoubleVertical = 0x20,
};

// The connections of a code page 437 character (0 for one that is not a
// line character, 179 to 218).
unsigned BoxConnections(unsigned char ch);
// The character with these connections: a blank for none, a straight line for
// connections on one axis only.
unsigned char BoxCharacter(unsigned connections);
// The code page 437 character a screen cell shows (0 when it shows none of
// the line characters).
unsigned char BoxCharacterAt(int row, int column);

inline constexpr int kFullBlock = 219;

// Up to 255 cells from (row, column) to the right or downwards, stopping at
// the screen's edge. style 0 is the full block, 1 single, any other double.
void DrawLine(int row, int column, int length, int style, bool vertical, std::uint8_t colour, bool joinAlong);

enum BoxOptions : unsigned { kBoxShadow = 1, kBoxZoom = 2 };
inline constexpr int kNoFill = -1;

// Box styles: 0 solid, 1 single, 2 double, 3 single horizontal sides with
// double vertical ones, 4 the reverse. fillColour kNoFill leaves the inside.
void DrawBox(bool join, unsigned options, int fillColour, std::uint8_t colour, int style, int right, int bottom,
             int left, int top);

// A popup's frame: a single-line box with its inside filled and a shadow, the
// title (cut to fit) centred on the top border.
void DrawPopupFrame(int top, int left, int bottom, int right, std::string_view title, std::uint8_t colour);

}  // namespace kesh
