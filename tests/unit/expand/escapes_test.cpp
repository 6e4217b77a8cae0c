/*
 * Checks how escape sequences in a line are replaced in place, either throughout the text or at
 * one position. The escape character and the switch that turns translation off both come from the
 * options.
 */
#include <gtest/gtest.h>

#include "expansion_fixture.h"

namespace kesh {
namespace {

class EscapesTest : public testing::ExpansionTest {};

TEST_F(EscapesTest, Translations) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A doubled escape gives one literal character that is not read again, so "^^t" ends as "^t".
  // Code letters work in either case, an unknown one just loses its escape, and an escape at the
  // very end stays.
  const Case cases[] = {
      {"a^tb", "a\tb"}, {"^^", "^"},       {"^^t", "^t"},    {"^b^c^e^f", "\b,\x1b\f"}, {"^n^r^s", "\n\r "},
      {"^N^T", "\n\t"}, {"^x^X^1", "xX1"}, {"end^", "end^"}, {"none", "none"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    TranslateEscapes(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST_F(EscapesTest, OtherEscapeCharacterAndSwitchedOff) {
  Options().EscapeChar = '~';
  std::string text = "a~tb^t";
  TranslateEscapes(text);
  EXPECT_EQ(text, "a\tb^t");
  Options().EscapeChar = '^';
  Options().ExpansionFlags = kNoEscapes;
  text = "a^tb^^";
  TranslateEscapes(text);
  EXPECT_EQ(text, "a^tb^^");
  EXPECT_FALSE(TranslateEscapeAt(text, 1));
}

TEST_F(EscapesTest, OnePosition) {
  std::string text = "x^ty^n";
  // Only the escape at the given index is replaced, so "^n" further on survives and the text
  // shrinks from six characters to five.
  EXPECT_TRUE(TranslateEscapeAt(text, 1));
  EXPECT_EQ(text, "x\ty^n");
  EXPECT_FALSE(TranslateEscapeAt(text, 5));  // nothing follows the last character
  EXPECT_EQ(text, "x\ty^n");
}

}  // namespace
}  // namespace kesh
