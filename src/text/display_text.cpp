// Character widths and terminal-safe forms of outside text.
#include "text/display_text.h"

#include <algorithm>

namespace kesh {
namespace {

// Length of the valid UTF-8 sequence at text[i] and its code point; 0 when
// the byte starts none.
std::size_t Sequence(std::string_view text, std::size_t i, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  // min is the smallest code point that needs this many bytes, so the last check can refuse
  // overlong forms: C0 80 decodes to 0, which is below 0x80.
  std::size_t length = 0;
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  // Checked before any continuation byte is read, so a sequence cut off by the end of text counts
  // as invalid. One that ends exactly there passes.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// Calls visit(start, length, safe) for each character of text.
template <typename Visit>
void EachCharacter(std::string_view text, Visit visit) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t n = Sequence(text, i, cp);
    // Only one byte is skipped after a failure, so a good character behind a broken sequence is
    // still found: E2 82 41 gives two unsafe bytes and then a safe "A".
    if (n == 0) {
      if (!visit(i, std::size_t{1}, false)) return;
      ++i;
      continue;
    }
    if (!visit(i, n, !IsControl(cp))) return;
    i += n;
  }
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  // Plain ASCII, nearly every file name, is one character a byte.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return text.size();
  std::size_t count = 0;
  // The comma expression counts and still yields true, which keeps the walk going to the end.
  EachCharacter(text, [&](std::size_t, std::size_t, bool) { return ++count, true; });
  return count;
}

std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t end = text.size();
  std::size_t seen = 0;
  EachCharacter(text, [&](std::size_t start, std::size_t, bool) {
    // The character after the last wanted one marks the cut. If text has count characters or
    // fewer, this never happens and end stays at the full size.
    if (seen == count) {
      end = start;
      return false;
    }
    ++seen;
    return true;
  });
  return text.substr(0, end);
}

bool NeedsTerminalSafe(std::string_view text) {
  bool needs = false;
  // The assignment inside the negation records the finding and stops the walk at the first unsafe
  // character, so needs can't be reset by a later safe one.
  EachCharacter(text, [&](std::size_t, std::size_t, bool safe) { return !(needs = !safe); });
  return needs;
}

std::string TerminalSafe(std::string_view text) {
  if (!NeedsTerminalSafe(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // One "?" replaces a whole unsafe character, even a two-byte control, so DisplayWidth gives the
  // same number before and after.
  EachCharacter(text, [&](std::size_t start, std::size_t length, bool safe) {
    if (safe)
      out.append(text.substr(start, length));
    else
      out += '?';
    return true;
  });
  return out;
}

std::string VisibleControls(std::string_view text) {
  if (!NeedsTerminalSafe(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  EachCharacter(text, [&](std::size_t start, std::size_t length, bool safe) {
    const auto first = static_cast<unsigned char>(text[start]);
    if (safe) {
      // A single unsafe byte is either a control character or a stray byte of 0x80 and up; the
      // stray one falls through to "?".
      out.append(text.substr(start, length));
    } else if (length == 1 && (first < 0x20 || first == 0x7F)) {
      out += '^';
      // Adding 0x40 gives the caret letter: tab 0x09 becomes "^I", escape 0x1B becomes "^[".
      out += static_cast<char>(first == 0x7F ? '?' : first + 0x40);
    } else if (length == 2) {  // U+0080 to U+009F
      // U+009B is stored as C2 9B; 0x9B & 0x3F is 0x1B, plus 0x40 is "[", so it shows as "^[[".
      out += "^[";
      out += static_cast<char>((static_cast<unsigned char>(text[start + 1]) & 0x3F) + 0x40);
    } else {
      out += '?';
    }
    return true;
  });
  return out;
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t have = DisplayWidth(text);
  // The test also protects the unsigned subtraction, which would wrap to a huge count for text
  // wider than width.
  if (have < width) out.append(width - have, ' ');
  return out;
}

}  // namespace kesh
