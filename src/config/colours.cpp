// Colour words, colour attributes and the ANSI colour sequence.
#include "config/colours.h"

#include <array>

#include "config/options.h"
#include "text/ascii.h"
#include "core/format.h"
#include "core/shell.h"

namespace kesh {
namespace {

constexpr std::array<std::string_view, 8> kColourNames = {"Bla", "Blu", "Gre", "Cya", "Red", "Mag", "Yel", "Whi"};
// ANSI colour codes of the colours 0 to 7.
constexpr std::array<int, 8> kAnsiCode = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kInvalidColour = 255;
constexpr int kBright = 8;
constexpr int kBlink = 128;

// The next blank-separated word at or after pos; pos moves past it.
std::string_view NextWord(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && !IsBlank(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

std::string_view PeekWord(std::string_view text, std::size_t pos) { return NextWord(text, pos); }

}  // namespace

int ColourWordValue(std::string_view word) {
  if (word.empty()) return kInvalidColour;
  const char first = word[0];
  if ((first >= '0' && first <= '9') || first == '+' || first == '-') {
    std::size_t i = (first == '+' || first == '-') ? 1 : 0;
    if (i >= word.size()) return kInvalidColour;
    int value = 0;
    for (; i < word.size(); ++i) {
      if (word[i] < '0' || word[i] > '9') return kInvalidColour;
      value = value * 10 + (word[i] - '0');
      if (value > 255) return kInvalidColour;
    }
    return first == '-' && value != 0 ? kInvalidColour : value;
  }
  for (std::size_t c = 0; c < kColourNames.size(); ++c)
    if (StartsWithNoCase(word, kColourNames[c])) return static_cast<int>(c);
  return kInvalidColour;
}

std::size_t ParseColours(std::string_view text, int& foreground, int& background) {
  std::size_t pos = 0;
  // Bright and blink are flags: saying one twice must not carry into the
  // background bits.
  int prefix = 0;
  for (std::size_t next = pos;; pos = next) {
    const std::string_view word = NextWord(text, next);
    if (StartsWithNoCase(word, "Bri"))
      prefix |= kBright;
    else if (StartsWithNoCase(word, "Bli"))
      prefix |= kBlink;
    else
      break;
  }
  std::size_t next = pos;
  std::string_view word = NextWord(text, next);
  if (word.empty()) return pos;
  pos = next;
  if (const int colour = ColourWordValue(word); colour <= 15) foreground = prefix | colour;

  if (EqualNoCase(PeekWord(text, pos), "ON")) NextWord(text, pos);
  int backPrefix = 0;
  if (StartsWithNoCase(PeekWord(text, pos), "Bri")) {
    NextWord(text, pos);
    backPrefix = kBright;
  }
  next = pos;
  word = NextWord(text, next);
  if (word.empty()) return pos;
  pos = next;
  if (const int colour = ColourWordValue(word); colour <= 15) background = backPrefix | colour;
  return pos;
}

int BorderColourOf(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (StartsWithNoCase(NextWord(text, pos), "Bor")) return ColourWordValue(NextWord(text, pos));
  return 0;
}

int ParseColourWithBorder(std::string_view& text, bool borderAllowed) {
  int foreground = kNoColour, background = kNoColour;
  std::size_t pos = ParseColours(text, foreground, background);
  if (foreground == kNoColour || background == kNoColour) {
    text.remove_prefix(pos);
    return kNoColour;
  }
  if (borderAllowed) {
    std::size_t next = pos;
    if (StartsWithNoCase(NextWord(text, next), "Bor")) {
      const int border = ColourWordValue(NextWord(text, next));
      if (border <= 7) {
        SetBorderColour(border);
        pos = next;
      }
    }
  }
  text.remove_prefix(pos);
  // Blink and a bright background share bit 7 of the attribute.
  return ((background << 4) | foreground) & 0xFF;
}

std::uint8_t SwappedColours(std::uint8_t attribute) {
  const auto swapped = static_cast<std::uint8_t>(((attribute & 0x07) << 4) | ((attribute >> 4) & 0x07));
  return swapped == 0 ? 0x70 : swapped;
}

void AnsiColour(int attribute) {
  Print("\033[0;%s%s%u;%um", (attribute & kBright) ? "1;" : "", (attribute & kBlink) ? "5;" : "",
        30 + kAnsiCode[attribute & 7], 40 + kAnsiCode[(attribute >> 4) & 7]);
}

void ApplyBrightBG() {
  const SessionOptions& options = Options();
  if (options.BrightBG > 1 || TheShell().process.processType == 2) return;
  // A terminal has no blink/bright-background switch of its own: attribute
  // bit 7 is always sent as "5;" (blink), which the terminal renders as it
  // chooses. Nothing more to set here.
}

void SetBorderColour(int) {
  // Terminals have no overscan border to colour.
}

}  // namespace kesh
