// UTF-8 characters and how many terminal cells they take.
#pragma once
#include <cstddef>
#include <string_view>

namespace kesh {

// The code point of the UTF-8 character at pos and its length in bytes; a
// byte that starts no valid character is one character of its own (-1).
long DecodeUtf8(std::string_view text, std::size_t pos, std::size_t& length);
// Cells a code point takes on a terminal: 0 for combining marks and other
// zero-width characters, 2 for wide (East Asian, emoji), else 1.
int CharacterCells(long codePoint);
// The bytes a UTF-8 sequence starting with lead takes by its lead byte alone
// (a stray continuation byte counts one).
constexpr std::size_t Utf8SequenceLength(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace kesh
