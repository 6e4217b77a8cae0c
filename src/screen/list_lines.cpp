/*
 * Cuts the bytes behind a ListBuffer into display lines and turns them into screen cells or
 * hexadecimal rows. It keeps no position: callers pass an offset and get a line start back. Next()
 * does the forward scan; StartOf() and Previous() look back for a line end with HardLineStart()
 * and then run Next() forward, so moving back follows the same wrapping rule as moving on. The
 * rules are held by reference, so a mode change by the owner takes effect at the next call.
 */
#include "screen/list_lines.h"

#include <algorithm>

#include "core/format.h"
#include "text/utf8.h"

namespace kesh {
namespace {

constexpr int kLineFeed = '\n', kReturn = '\r', kTab = '\t';

bool IsControl(long cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// The cells a glyph takes on a line: none joins the one before (a combining
// mark); a tab's further cells are blanks, a wide character's right half "".
void AddCells(CellText& cells, const std::string& glyph, int wide, bool tab) {
  if (wide == 0) {
    if (!cells.empty()) cells.back() += glyph;
    return;
  }
  cells.push_back(glyph);
  for (int i = 1; i < wide; ++i) cells.push_back(tab ? " " : "");
}

}  // namespace

ListLines::Glyph ListLines::GlyphAt(std::int64_t at, int c, int column) {
  // A tab runs to the next multiple of 8: from column 5 it takes 3 cells.
  if (c == kTab) return {" ", 1, 8 - column % 8};
  if (c < 0x80) return {IsControl(c) ? "?" : std::string(1, static_cast<char>(c)), 1, 1};
  char bytes[4] = {static_cast<char>(c), 0, 0, 0};
  std::size_t have = 1;
  const std::int64_t size = buffer_.Size();
  // Gathers up to three continuation bytes and stops at the first byte outside 80-BF, which
  // includes the -1 of a failed read.
  while (have < 4 && at + static_cast<std::int64_t>(have) < size) {
    const int b = buffer_.At(at + static_cast<std::int64_t>(have));
    if (b < 0x80 || b > 0xBF) break;
    bytes[have++] = static_cast<char>(b);
  }
  std::size_t length = 1;
  const long cp = DecodeUtf8(std::string_view(bytes, have), 0, length);
  if (cp < 0 || IsControl(cp)) return {"?", length, 1};
  return {std::string(bytes, length), length, CharacterCells(cp)};
}

std::int64_t ListLines::Next(std::int64_t start, CellText* cells) {
  const std::int64_t size = buffer_.Size();
  // The last row may be short: with 40 bytes, the row at 32 ends at 40. The inner max keeps the
  // result from falling below start if the file shrank.
  if (rules_.hex) return std::min(start + 16, std::max(size, start));
  int column = 0;
  std::int64_t at = start;
  while (at < size) {
    int c = buffer_.At(at);
    // An unreadable byte at the start of a line gives the file size, which ends the callers'
    // loops; further on, the line just stops before it.
    if (c < 0) return at == start ? size : at;
    if (rules_.strip) c &= 0x7F;
    if (c == kLineFeed) return at + 1;
    if (c == kReturn)
      return at + (buffer_.At(at + 1) == kLineFeed && !rules_.strip ? 2 : 1) +
             (rules_.strip && (buffer_.At(at + 1) & 0x7F) == kLineFeed ? 1 : 0);
    const Glyph glyph = GlyphAt(at, c, column);
    // A wide character at column 79 of 80 would need 81 cells and opens the next line. The first
    // glyph is taken whatever its width, or the line would never advance.
    if (column > 0 && column + std::max(glyph.cells, 1) > rules_.width) return at;
    if (cells) AddCells(*cells, glyph.text, glyph.cells, c == kTab);
    column += glyph.cells;
    at += static_cast<std::int64_t>(glyph.length);
  }
  return size;
}

// Finds the offset just behind the nearest line end before the given one. When none lies within
// kBackScanLimit bytes, the limit itself counts as a line start, which bounds the scan in files
// without line ends.
std::int64_t ListLines::HardLineStart(std::int64_t before) {
  const std::int64_t limit = std::max<std::int64_t>(0, before - kBackScanLimit);
  for (std::int64_t p = before - 1; p >= limit; --p) {
    const int c = buffer_.At(p);
    if (c == kLineFeed || c == kReturn ||
        (rules_.strip && c >= 0 && ((c & 0x7F) == kLineFeed || (c & 0x7F) == kReturn)))
      return p + 1;
  }
  return limit;
}

std::int64_t ListLines::StartOf(std::int64_t offset) {
  if (rules_.hex) return offset - offset % 16;
  std::int64_t line = HardLineStart(offset);
  // Walks the wrapped lines: with width 80, plain ASCII and a hard line at 100, offset 270 passes
  // 180 and stops at 260, since 340 lies beyond it.
  for (std::int64_t next; (next = Next(line)) <= offset && next > line && next < buffer_.Size();) line = next;
  return line;
}

std::int64_t ListLines::Previous(std::int64_t start) {
  if (start <= 0) return 0;
  if (rules_.hex) return std::max<std::int64_t>(0, start - 16);
  // Skip the line end in front of start, then find that line's display start.
  std::int64_t end = start;
  const auto low = [&](std::int64_t p) { return rules_.strip ? (buffer_.At(p) & 0x7F) : buffer_.At(p); };
  if (low(end - 1) == kLineFeed) {
    --end;
    if (end > 0 && low(end - 1) == kReturn) --end;
  } else if (low(end - 1) == kReturn) {
    --end;
  } else {
    // No line end in front of start means the line was wrapped there, so the line holding the byte
    // before it is the one wanted.
    return StartOf(start - 1);
  }
  std::int64_t line = HardLineStart(end);
  // Stops at the last display line before start. For "ab", CR, LF, "cd" and start 4, end becomes
  // 2, the hard line starts at 0 and Next(0) is 4, so the answer is 0.
  for (std::int64_t next; (next = Next(line)) < start && next > line;) line = next;
  return line;
}

std::string ListLines::HexLine(std::int64_t start) {
  // Offset 12345 hexadecimal shows as "0001 2345"; only the low 32 bits appear.
  std::string line = Format("%04lx %04lx", static_cast<unsigned long>((start >> 16) & 0xFFFF),
                            static_cast<unsigned long>(start & 0xFFFF));
  line.resize(10, ' ');
  std::string text;
  for (int i = 0; i < 16; ++i) {
    const int c = buffer_.At(start + i);
    if (c < 0) break;
    const int shown = rules_.strip ? (c & 0x7F) : c;
    line += Format("%02x ", static_cast<unsigned long>(shown));
    if (i == 7) line += ' ';
    text += (shown < 0x20 || shown >= 0x7F) ? '.' : static_cast<char>(shown);
  }
  // Sixteen bytes fill 10 + 48 + 1 = 59 columns; padding to 61 keeps the text column in place on a
  // short last row too.
  line.resize(61, ' ');
  return line + text;
}

}  // namespace kesh
