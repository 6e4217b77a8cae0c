// The quick first-word reader must agree with NthArg whenever it answers.
#include <gtest/gtest.h>

#include "core/commands.h"
#include "expand/expand_words.h"

namespace kesh {
namespace {

TEST(PlainFirstWord, AgreesWithNthArgOrDeclines) {
  const char* texts[] = {
      "set x=1",      "  echo hi",  "\tC:\\bin\\tool.exe a",
      "@echo off",    "a,b c",      ",lead x",
      "word",         "x=1 y",      "echo^&x",
      "echo&x",       "/c x",       "a/b",
      "\"quoted\" x", "`bq` x",     "%x% y",
      "%=x y",        "(echo a)",   "   ",
      "dir*",         "name- . _:", "caf\xc3\xa9 x",
  };
  for (const char* text : texts) {
    const auto plain = PlainFirstWord(text);
    if (!plain) continue;
    const std::string word = NthArg(text, 0);
    EXPECT_EQ(std::string(text).substr(plain->first, plain->second - plain->first), word) << text;
    EXPECT_EQ(plain->first, ArgumentAt(text, 0, CurrentArgumentRules())->position) << text;
  }
  EXPECT_TRUE(PlainFirstWord("set x=1"));   // the common case is answered
  EXPECT_FALSE(PlainFirstWord("echo^&x"));  // anything the scanner looks at is declined
  EXPECT_FALSE(PlainFirstWord("   "));
}

}  // namespace
}  // namespace kesh
