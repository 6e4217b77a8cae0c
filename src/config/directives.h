// The directive table: every setting the INI file, "//directive" and the
// defaults know about, in lookup order.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "config/options.h"

namespace kesh {

enum class DirectiveKind : std::uint8_t {
  Character,
  Signed,
  Unsigned,
  Choice,
  Colour,
  Key,
  Text,
  Path,
  Clear,
};

// Path check word: bit 0x4000 skips the existence test, bit 0x8000 tests only
// the directory part of a file name; the low 12 bits are the bytes reserved.
inline constexpr std::uint16_t kPathNoTest = 0x4000;
inline constexpr std::uint16_t kPathIsFile = 0x8000;
inline constexpr std::uint16_t kPathReserveMask = 0x0FFF;

struct Directive {
  std::string_view name;
  DirectiveKind kind = DirectiveKind::Clear;
  int value = 0;             // default; for a key directive the map value it stores
  int low = 0, high = -1;    // inclusive range of a number (none when low > high)
  std::string_view choices;  // choice words separated by "|"
  std::uint16_t check = 0;   // path check word
  // The field set, by kind: numbers and colours u16 or i16, choices u8,
  // characters ch, texts and paths the offset i16.
  std::uint16_t SessionOptions::*u16 = nullptr;
  std::int16_t SessionOptions::*i16 = nullptr;
  std::uint8_t SessionOptions::*u8 = nullptr;
  char SessionOptions::*ch = nullptr;

  bool HasRange() const { return low <= high; }
};

inline constexpr std::size_t kDirectiveCount = 111;
std::span<const Directive> DirectiveTable();
// The entry named name (compared without regard to case), or nullptr.
const Directive* FindDirective(std::string_view name);
// Index of a word in a "|"-separated choice list (without regard to case), or -1.
int ChoiceIndex(std::string_view choices, std::string_view word);

}  // namespace kesh
