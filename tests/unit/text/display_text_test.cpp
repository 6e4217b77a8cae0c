#include <gtest/gtest.h>

#include <string>

#include "text/display_text.h"

namespace kesh {
namespace {

// Plain ASCII is counted a byte a character without decoding; the count must
// be the one the decoding gives, with multi-byte characters and invalid
// bytes beside it.
TEST(DisplayWidth, CharactersNotBytes) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {
      {"", 0},
      {"file000123.dat", 14},
      {"tab\there\x7f", 9},
      {"\xC3\xA9t\xC3\xA9", 3},  // two-byte characters
      {"\xE2\x96\xBA end", 5},   // a three-byte character
      {"\xF0\x9F\x98\x80", 1},   // four bytes
      {"bad\xFF\xC3", 5},        // invalid bytes count one each
      {"\xED\xA0\x80", 3},       // an encoded surrogate is three bytes
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

}  // namespace
}  // namespace kesh
