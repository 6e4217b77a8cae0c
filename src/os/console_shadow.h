// Internal to the console: the shadow of the screen that every write to the
// terminal keeps up to date (characters, attributes, cursor), and the control
// sequences the console files share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os/console.h"

namespace kesh::os::shadow {

inline constexpr int kIbmToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What the terminal shows, as the shell last wrote it.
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

inline Screen& TheScreen() {
  static Screen screen;
  return screen;
}

// The screen with its size known (asked again after a window size change).
Screen& Sized();

inline Cell& At(Screen& s, int r, int c) {
  s.allBlank = false;
  return s.cells[static_cast<std::size_t>(r * s.columns + c)];
}

// Rows top to bottom of the columns left to right move up by lines in the
// shadow; the rows that come in are blanks with attribute.
void ScrollShadow(Screen& s, int top, int left, int bottom, int right, int lines, std::uint8_t attribute);

std::string SgrFor(std::uint8_t attribute);
std::string CursorTo(int row, int column);
// Sends out (cells and their colours) with the cursor saved around it and the
// current colours set again after it.
void SendKeepingCursor(const Screen& s, const std::string& out);

}  // namespace kesh::os::shadow
