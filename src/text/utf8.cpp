/*
 * Turns UTF-8 bytes into code points and code points into terminal cells. A caller walks a text by
 * decoding at a position, passing the code point on for its cell count and advancing by the
 * returned length. The cell count comes from binary searches in two constant range tables; no
 * state is kept between calls.
 */
#include "text/utf8.h"

#include <algorithm>
#include <array>

namespace kesh {
namespace {

struct Range {
  long first, last;
};

// Combining marks and zero-width format characters.
constexpr std::array<Range, 20> kZeroWidth = {{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x0900, 0x0903}, {0x093A, 0x094F}, {0x0E31, 0x0E3A},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
}};

// Both tables must stay sorted with no overlaps, since InRanges looks at a single candidate range.
// Both ends of a range belong to it.
constexpr std::array<Range, 14> kWide = {{
    {0x1100, 0x115F},
    {0x231A, 0x231B},
    {0x2E80, 0x303E},
    {0x3041, 0x33FF},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},
    {0x1F300, 0x1FAFF},
    {0x20000, 0x3FFFD},
}};

template <std::size_t N>
bool InRanges(const std::array<Range, N>& ranges, long cp) {
  // Finds the first range starting after cp; only the one before it can hold cp. For 0x303F that
  // is 0x2E80 to 0x303E, which ends too early, so the answer is false.
  const auto it =
      std::upper_bound(ranges.begin(), ranges.end(), cp, [](long value, const Range& r) { return value < r.first; });
  return it != ranges.begin() && cp <= (it - 1)->last;
}

}  // namespace

long DecodeUtf8(std::string_view text, std::size_t pos, std::size_t& length) {
  // Set before any return, so a caller moves on by one byte after a failure. pos must lie inside
  // text.
  length = 1;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return lead;
  std::size_t need = 0;
  long cp = 0;
  // C0 and C1 could only begin overlong forms, and F5 upward would pass 0x10FFFF. E2 82 AC goes on
  // with cp 2, then 0x82, then 0x20AC.
  if (lead >= 0xC2 && lead <= 0xDF)
    need = 1, cp = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF)
    need = 2, cp = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4)
    need = 3, cp = lead & 0x07;
  else
    return -1;
  if (pos + need >= text.size()) return -1;
  for (std::size_t i = 1; i <= need; ++i) {
    const unsigned char c = byte(pos + i);
    if ((c & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past the last code point are invalid.
  if ((need == 2 && cp < 0x800) || (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return -1;
  length = need + 1;
  return cp;
}

int CharacterCells(long codePoint) {
  // The -1 of an invalid byte ends here too and takes one cell.
  if (codePoint < 0x300) return 1;
  if (InRanges(kZeroWidth, codePoint)) return 0;
  return InRanges(kWide, codePoint) ? 2 : 1;
}

}  // namespace kesh
