// PrintColoured: text written straight to the screen with a colour attribute.
#include <string_view>

#include "core/format.h"
#include "os/console.h"

namespace kesh {
namespace {

constexpr std::size_t kMaxColouredCharacters = 255;

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Cuts text after max characters (a character may be several UTF-8 bytes).
std::string_view CutCharacters(std::string_view text, std::size_t max, std::size_t& count) {
  count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!StartsCharacter(text[i])) continue;
    if (count == max) return text.substr(0, i);
    ++count;
  }
  return text;
}

}  // namespace

void PrintColoured(int attribute, std::string_view text) {
  if (attribute == -1 || !os::IsConsole(os::kStdOut)) {
    PutString(os::kStdOut, text);
    return;
  }
  FlushOutput();
  std::size_t count = 0;
  text = CutCharacters(text, kMaxColouredCharacters, count);
  int row = 0, column = 0;
  os::GetCursor(row, column);
  os::WriteCells(row, column, text, static_cast<std::uint8_t>(attribute));
  const int columns = os::ScreenColumns() > 0 ? os::ScreenColumns() : 80;
  const int rows = os::ScreenRows() > 0 ? os::ScreenRows() : 25;
  column += static_cast<int>(count);
  row += column / columns;
  column %= columns;
  if (row >= rows) {
    row = rows - 1;
    column = columns - 1;
  }
  os::SetCursor(row, column);
}

}  // namespace kesh
