// The edited line on the screen: where each character of the text stands
// (wrapping at the screen's width, tabs to the next multiple of 8, wide
// characters in two cells, combining marks in none) and the redraw of only
// what changed since the last time it was shown.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editor/edit_io.h"

namespace kesh {

// Characters of the line: a UTF-8 character with the combining marks after
// it (a byte each under code page 437 or where the bytes are not UTF-8).
std::size_t NextCharacter(std::string_view text, std::size_t pos);
std::size_t PreviousCharacter(std::string_view text, std::size_t pos);

struct ViewStyle {
  bool password = false;  // every character shown as "*"
  int attribute = -1;     // colours of the text, -1 the screen's present ones
};

class LineView {
 public:
  LineView(ScreenSink& screen, ViewStyle style);
  // The line starts at the cursor's present position, nothing shown yet.
  void Begin();
  // Shows text with the cursor at byte cursor, redrawing from the first
  // change on (and blanking what the line lost).
  void Show(std::string_view text, std::size_t cursor);
  // The screen changed its size: the line is drawn anew at the new width.
  void Resize(std::string_view text, std::size_t cursor);
  // The cursor after the end of what is shown.
  void MoveToEnd();

 private:
  struct Placed {
    std::size_t byte, bytes;
    int cell;   // cells from the start of the line's first row
    int width;  // cells it covers (a wide character moved to the next row: 0 pad)
    bool padded;
  };
  std::vector<Placed> Layout(std::string_view text) const;
  int EndCell(const std::vector<Placed>& layout) const;
  int CellOf(const std::vector<Placed>& layout, std::size_t byte) const;
  std::string Glyphs(std::string_view text, const Placed& placed) const;
  void MakeRoom(int lastCell);
  void Place(int cell);

  ScreenSink& screen_;
  ViewStyle style_;
  int rows_ = 25, columns_ = 80;
  int startRow_ = 0, startColumn_ = 0;
  std::string shown_;
  std::vector<Placed> shownLayout_;
  int shownEnd_ = 0;
  int at_ = -1;  // the screen cursor's cell, -1 when not known
};

}  // namespace kesh
