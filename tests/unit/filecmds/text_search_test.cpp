/*
 * Checks a text search that is prepared once and then run over windows of data. Prepare takes a
 * plain, wildcard or hexadecimal text, Find returns offset and length of a match, and KeepFrom
 * tells where the data to carry into the next window begins.
 */
#include "filecmds/text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace kesh {
namespace {

struct SearchCase {
  const char* text;
  std::uint16_t flags;
  std::string window;
  long offset;  // -1: no match
  std::size_t length;
};

TEST(TextSearch, FindsTheFirstMatchByTheTextsRules) {
  const SearchCase cases[] = {
      {"needle", 0, "hay NEEDLE hay needle", 4, 6},
      {"needle", kSearchCaseSensitive, "hay NEEDLE hay needle", 15, 6},
      {"NeEdLe", 0, "xneedle", 1, 6},
      {"zq", 0, "zzzq", 2, 2},
      {"abc", 0, "ab", -1, 0},
      {"abc", 0, "xxabc", 2, 3},  // a match that ends the window
      {"n?dle", 0, "a nodle b", 2, 5},
      {"n*dle", 0, "a nxxdle b", 2, 6},
      {"n*dle", 0, "a n\nxdle b", -1, 0},  // "*" never crosses a line end
      {"[a-c]x", 0, "dx Bx", 3, 2},
      {"[!a-c]x", 0, "ax bx dx", 6, 2},
      {"`a*b`", 0, "aab a*b", 4, 3},  // back quotes: literal
      {"0D 0A 1A", kSearchHex, std::string("ab\r\n\x1a", 5), 2, 3},
      {"0d0a", kSearchHex, std::string("x\r\n", 3), 1, 2},
      {"41", kSearchHex, "aA", 1, 1},  // bytes keep their case
  };
  for (const SearchCase& c : cases) {
    TextSearch search;
    ASSERT_EQ(search.Prepare(c.text, c.flags), 0) << c.text;
    const auto match = search.Find(c.window);
    // A case without a match ends here, before the result is dereferenced.
    if (c.offset < 0) {
      EXPECT_FALSE(match) << c.text << " in " << c.window;
      continue;
    }
    ASSERT_TRUE(match) << c.text << " in " << c.window;
    EXPECT_EQ(match->offset, static_cast<std::size_t>(c.offset)) << c.text;
    EXPECT_EQ(match->length, c.length) << c.text;
  }
}

TEST(TextSearch, FindsEveryMatchFromAPosition) {
  TextSearch search;
  ASSERT_EQ(search.Prepare("ab", 0), 0);
  const std::string window = "ab-ab-aab";
  std::vector<std::size_t> found;
  // Each search resumes one byte after the last match's start, not after its end, so overlapping
  // matches would be found too.
  for (auto m = search.Find(window); m; m = search.Find(window, m->offset + 1)) found.push_back(m->offset);
  EXPECT_EQ(found, (std::vector<std::size_t>{0, 3, 7}));
}

TEST(TextSearch, RefusesTextsThatAreNoSearch) {
  TextSearch search;
  EXPECT_NE(search.Prepare("0g", kSearchHex), 0);
  EXPECT_NE(search.Prepare("", kSearchHex), 0);
  EXPECT_NE(search.Prepare("", 0), 0);
}

TEST(TextSearch, KeepsWhatAMatchAcrossTheSeamNeeds) {
  TextSearch fixed;
  ASSERT_EQ(fixed.Prepare("abcd", 0), 0);
  // A match across the seam can have at most three of its four bytes in this window, so the last
  // three of ten are kept, from offset 7.
  EXPECT_EQ(fixed.KeepFrom("0123456789"), 7u);
  TextSearch wildcard;
  ASSERT_EQ(wildcard.Prepare("a*d", 0), 0);
  // A wildcard match has no fixed length but stays within a line, so the unfinished line is kept
  // from its start.
  EXPECT_EQ(wildcard.KeepFrom("line\npartial"), 5u);
}

}  // namespace
}  // namespace kesh
