// Output helpers the file commands share: lines written through the pager
// with the screen lines they take counted, and the lines of standard input.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kesh {

// Writes text and a line end to standard output. On the screen a text wider
// than the screen counts one page line for every screen line it takes (a tab
// moves to the next multiple of 8), so paging pauses before it scrolls away.
void WritePagedLine(std::string_view text);
// The same for a caller that knows whether standard output is the screen
// (a long listing asks once, not for every line).
void WritePagedLine(std::string_view text, bool toScreen);

// Screen lines text takes at a width of columns (at least 1).
int ScreenLinesOf(std::string_view text, int columns);

// Lines of standard input, at most 511 characters each (a longer line goes on
// as the next one): from the keyboard through the line editor, otherwise up
// to each line feed. A Ctrl+Z ends the input; the text before it still counts.
class InputLines {
 public:
  InputLines();
  ~InputLines();
  InputLines(const InputLines&) = delete;
  InputLines& operator=(const InputLines&) = delete;
  bool Next(std::string& line);

 private:
  bool Fill();
  bool console_;
  bool ended_ = false;
  std::string buffer_;
  std::size_t at_ = 0;
  std::int64_t start_ = -1;  // file position at the start, for a file on standard input
  std::int64_t consumed_ = 0;
};

}  // namespace kesh
