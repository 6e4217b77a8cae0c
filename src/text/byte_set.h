// A set of bytes tested in one step. The standard find_first_of asks the set
// for every character of the text, which costs a library call each; the
// scanners of command lines and batch files use this instead.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace kesh {

class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view members) { Add(members); }
  constexpr void Add(char c) { bits_[Byte(c) >> 6] |= std::uint64_t{1} << (Byte(c) & 63); }
  constexpr void Add(std::string_view members) {
    for (char c : members) Add(c);
  }
  constexpr bool Has(char c) const { return (bits_[Byte(c) >> 6] >> (Byte(c) & 63)) & 1; }

  // The first position at or after from whose byte is in the set.
  constexpr std::size_t FindIn(std::string_view text, std::size_t from = 0) const {
    for (std::size_t i = from; i < text.size(); ++i)
      if (Has(text[i])) return i;
    return std::string_view::npos;
  }

 private:
  static constexpr unsigned Byte(char c) { return static_cast<unsigned char>(c); }
  std::array<std::uint64_t, 4> bits_{};
};

}  // namespace kesh
