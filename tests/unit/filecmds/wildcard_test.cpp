/*
 * Checks wildcard matching of file names. Called with two arguments, WildcardMatch answers whether
 * a name matches; with a third it returns a difference, where zero means a match, and that
 * argument switches the special treatment of dots.
 */
#include <gtest/gtest.h>

#include "filecmds/files.h"

namespace kesh {
namespace {

struct Case {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(WildcardMatch, FileNameRules) {
  // Dots are special here: "?" does not match one, and "*.*" or "abc." matches a name that has
  // none. "*abc" against "abcabc" needs the star to go on past the first "abc".
  const Case cases[] = {
      {"*.txt", "notes.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.txt", "a.txt.txt", true},
      {"*.*", "abc", true},
      {"abc.", "abc", true},
      {"a?c", "a.c", false},
      {"a?c", "abc", true},
      {"abc???", "abc", true},  // "?" also matches the end of the name
      {"abc?????.txt", "abc.txt", true},
      {"[a-c]*.txt", "apple.txt", true},
      {"[a-c]*.txt", "Cherry.txt", true},
      {"[a-c]*.txt", "date.txt", false},
      {"[!a]*", "apple", false},
      {"[!a]*", "Banana", true},
      {"x[]", "x", true},
      {"x[]", "xy", false},
      {"*", ".", true},
      {"[.]*", "..", true},
      {"\"my file\"", "MY FILE", true},
      {"*abc", "abcabc", true},
      {"*ab*cd", "xxabyycd", true},
      {"f*.c", "f.h", false},
      {"*.c;*.h", "x.c", true},  // the pattern stops at ";"
      {"fi?e[0-9]", "file7", true},
      {"fi?e[0-9]", "filex", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// A directory read for "*" or "*.*" tests no name at all: both must match
// every name.
TEST(WildcardMatch, StarAndStarDotStarMatchEveryName) {
  for (const char* name : {".", "..", "...", ".profile", "a", "a.b.c", "x.", "two words", "\xC3\xA9t\xC3\xA9", "[x]",
                           "semi;colon", "equals=sign", "quote\"d"}) {
    EXPECT_TRUE(WildcardMatch("*", name)) << name;
    EXPECT_TRUE(WildcardMatch("*.*", name)) << name;
  }
}

TEST(WildcardMatch, WithoutFatRulesDotsAreOrdinary) {
  EXPECT_NE(WildcardMatch("abc.", "abc", false), 0);
  // Zero is a match here: without the FAT rules "?" takes the dot, which the table above refuses.
  EXPECT_EQ(WildcardMatch("a?c", "a.c", false), 0);
  EXPECT_EQ(WildcardMatch("*urgent*", "this is URGENT now", false), 0);
}

TEST(WildcardMatch, MismatchGivesOrderedDifference) {
  // The sign follows pattern against name, as in a string comparison.
  EXPECT_LT(WildcardMatch("abc", "abd", true), 0);
  EXPECT_GT(WildcardMatch("abd", "abc", true), 0);
}

}  // namespace
}  // namespace kesh
