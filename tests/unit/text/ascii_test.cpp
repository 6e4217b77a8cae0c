#include <gtest/gtest.h>

#include <cctype>

#include "text/ascii.h"

namespace kesh {
namespace {

// The date fields used to skip white space with isspace; the shell never
// changes the C locale, so IsSpace must agree with it on every byte.
TEST(AsciiClasses, IsSpaceIsTheCLocalesWhiteSpace) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(IsSpace(static_cast<char>(b)), std::isspace(b) != 0) << "byte " << b;
  }
}

}  // namespace
}  // namespace kesh
