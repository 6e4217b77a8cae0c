// Key names ("Alt-F10", "Ctrl-Left", "@59", "27", "Tab") to key codes.
#include <array>
#include <optional>
#include <string_view>

#include "editor/editor.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// The order matters: these values index the codes of NamedKey and the base tables in FunctionKey.
enum Modifier { kNone, kCtrl, kShift, kAlt };
constexpr int kInvalid = -1;
constexpr int kExtended = 256;
// Enough for "Ctrl-Right", which has exactly ten characters; anything beyond is cut off before
// parsing.
constexpr std::size_t kMaxNameLength = 10;

struct NamedKey {
  std::string_view name;
  std::array<int, 4> codes;  // plain, Ctrl, Shift, Alt
};
constexpr int X = kInvalid;
constexpr std::array<NamedKey, 14> kNamedKeys = {{
    {"Esc", {27, 0, X, X}},
    {"Bksp", {8, 127, X, kExtended + 14}},
    {"Tab", {9, kExtended + 148, kExtended + 15, X}},
    {"Enter", {13, 10, X, X}},
    {"Up", {kExtended + 72, kExtended + 141, X, X}},
    {"Down", {kExtended + 80, kExtended + 145, X, X}},
    {"Left", {kExtended + 75, kExtended + 115, X, X}},
    {"Right", {kExtended + 77, kExtended + 116, X, X}},
    {"PgUp", {kExtended + 73, kExtended + 132, X, X}},
    {"PgDn", {kExtended + 81, kExtended + 118, X, X}},
    {"Home", {kExtended + 71, kExtended + 119, X, X}},
    {"End", {kExtended + 79, kExtended + 117, X, X}},
    {"Ins", {kExtended + 82, kExtended + 146, X, X}},
    {"Del", {kExtended + 83, kExtended + 147, X, X}},
}};

// Scan codes of the letters A to Z.
constexpr std::array<int, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// A semicolon ends a token, but NextToken does not skip it, so nothing behind it is read: "F1;x"
// is F1.
bool IsSeparator(char c) { return c == ' ' || c == '-' || c == ';' || c == '\t'; }

// A decimal number that makes up the whole of digits, at most max.
std::optional<int> Number(std::string_view digits, int max) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so a long run of digits stops here before value can overflow.
    if (value > max) return std::nullopt;
  }
  return value;
}

// The next token of text from pos: separators skipped, then up to a separator.
std::string_view NextToken(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '-' || text[pos] == '\t')) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && !IsSeparator(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

int FunctionKey(int n, Modifier modifier) {
  static constexpr std::array<int, 4> kLowBase = {59, 94, 84, 104};      // F1..F10
  static constexpr std::array<int, 4> kHighBase = {123, 127, 125, 129};  // F11..F13
  // Each base is chosen so that n - 1 can be added: Ctrl-F1 is 256 + 94 + 0 = 350, and F11 is 256
  // + 123 + 10 = 389.
  return kExtended + (n <= 10 ? kLowBase[modifier] : kHighBase[modifier]) + (n - 1);
}

// Both cases of a letter give the same code: plain "a" is 65, Ctrl-A is 65 - 64 = 1, and Alt-A is
// 256 + 30 = 286. Shift with a letter has no code.
int SingleCharacterKey(char c, Modifier modifier) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    const char letter = UpperAscii(c);
    switch (modifier) {
      case kNone: return letter;
      case kCtrl: return letter - 64;
      case kAlt: return kExtended + kLetterScan[static_cast<std::size_t>(letter - 'A')];
      case kShift: return kInvalid;
    }
  }
  if (IsDigit(c)) {
    if (modifier == kNone) return c;
    if (modifier != kAlt) return kInvalid;
    // Zero follows nine: Alt-1 is 256 + 120 = 376, Alt-9 is 384 and Alt-0 is 385.
    return kExtended + (c == '0' ? 129 : 119 + (c - '0'));
  }
  // The cast keeps bytes above 127 positive; with a signed char, 0xFF would otherwise equal
  // kInvalid.
  return static_cast<unsigned char>(c);
}

// The token must not be empty, which both calls make sure of. One character is handled first, so
// "f" is the letter, while "F14" fails the number test, matches no name and is invalid.
int KeyToken(std::string_view token, Modifier modifier) {
  if (token.size() == 1) return SingleCharacterKey(token[0], modifier);
  if (LowerAscii(token[0]) == 'f')
    if (const auto n = Number(token.substr(1), 13); n && *n >= 1) return FunctionKey(*n, modifier);
  for (const NamedKey& key : kNamedKeys)
    if (EqualNoCase(key.name, token)) return key.codes[modifier];
  return kInvalid;
}

std::optional<Modifier> ModifierNamed(std::string_view token) {
  if (EqualNoCase(token, "Alt")) return kAlt;
  if (EqualNoCase(token, "Ctrl")) return kCtrl;
  if (EqualNoCase(token, "Shift")) return kShift;
  // kNone here means a plain key was asked for, which differs from nullopt, where the token is no
  // modifier at all.
  if (token == "@") return kNone;
  return std::nullopt;
}

}  // namespace

int ParseKeyName(std::string_view text) {
  text = text.substr(0, kMaxNameLength);
  std::size_t pos = 0;
  const std::string_view token = NextToken(text, pos);
  if (token.empty()) return kInvalid;
  // "@" with a number is a scan code: "@59" gives 256 + 59 = 315, the code of F1.
  if (token[0] == '@' && token.size() > 1 && IsDigit(token[1])) {
    const auto scan = Number(token.substr(1), 255);
    return scan ? kExtended + *scan : kInvalid;
  }
  // Bare digits are a key code, not a character: "5" gives 5, while "@-5" reaches
  // SingleCharacterKey and gives 53, the digit itself.
  if (IsDigit(token[0])) {
    const auto code = Number(token, 255);
    return code ? *code : kInvalid;
  }
  // The dash tells the two uses of "@" apart: alone it is the character, and before a dash it is
  // the prefix for a plain key.
  const bool dashFollows = pos < text.size() && text[pos] == '-';
  if (token.size() > 1 || dashFollows) {
    if (const auto modifier = ModifierNamed(token)) {
      const std::string_view key = NextToken(text, pos);
      return key.empty() ? kInvalid : KeyToken(key, *modifier);
    }
    // A single character before a dash that is no modifier, as in "A-B", names no key.
    if (token.size() == 1) return kInvalid;
  }
  return KeyToken(token, kNone);
}

}  // namespace kesh
