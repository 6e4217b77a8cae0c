// Display lines of the viewer over its window buffer: where a line starts and
// ends (line feed, carriage return and line feed, a lone carriage return, or
// the line width reached) and the cells it shows, in text and hexadecimal mode.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen/list_buffer.h"

namespace kesh {

struct LineRules {
  int width = 511;     // cells of one display line
  bool strip = false;  // eighth bit off
  bool hex = false;
};

// One screen cell: its UTF-8 glyph ("" for the right half of a wide character).
using CellText = std::vector<std::string>;

class ListLines {
 public:
  ListLines(ListBuffer& buffer, const LineRules& rules) : buffer_(buffer), rules_(rules) {}
  // The start of the line after the one at start (the file size at the end).
  std::int64_t Next(std::int64_t start, CellText* cells = nullptr);
  // The start of the line before the one at start (start itself at the top).
  std::int64_t Previous(std::int64_t start);
  // The start of the display line that holds offset.
  std::int64_t StartOf(std::int64_t offset);
  // The hexadecimal dump line at start.
  std::string HexLine(std::int64_t start);

  static constexpr std::int64_t kBackScanLimit = 65536;

 private:
  // One character of a line: what it shows, its bytes and its cells.
  struct Glyph {
    std::string text;
    std::size_t length = 1;
    int cells = 1;
  };
  // The character whose first byte (eighth bit off already under strip) is c,
  // at offset at, starting in column.
  Glyph GlyphAt(std::int64_t at, int c, int column);
  std::int64_t HardLineStart(std::int64_t before);
  ListBuffer& buffer_;
  const LineRules& rules_;
};

}  // namespace kesh
