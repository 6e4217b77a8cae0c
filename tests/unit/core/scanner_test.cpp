// The quote-aware scanner, the argument splitter and the switch parser.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/options.h"
#include "core/commands.h"
#include "core/scanner.h"
#include "core/shell.h"

namespace kesh {
namespace {

struct ScanCase {
  const char* text;
  const char* stops;
  const char* quotes;
  long expected;
};

// Test names show the scanned text, not the bytes of the record.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class FindUnquotedTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FindUnquotedTest, StopsOutsideQuotes) {
  const ScanCase& c = GetParam();
  std::string text = c.text;
  EXPECT_EQ(FindUnquoted(text, c.stops, c.quotes), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Separators, FindUnquotedTest,
    ::testing::Values(ScanCase{"echo a & echo b", "", "`\"", 7}, ScanCase{"echo a&&echo b", "", "`\"", 6},
                      ScanCase{"echo a | more", "", "`\"", 7},
                      ScanCase{"dir |& more", "", "`\"", 4},     // "|&" is one pipe
                      ScanCase{"echo a >& err", "", "`\"", 13},  // ">&" belongs to redirection
                      ScanCase{"echo \"a & b\" & c", "", "`\"", 13}, ScanCase{"echo `a & b` & c", "", "`\"", 13},
                      ScanCase{"echo a ^& b", "", "`\"", 11},
                      ScanCase{"echo a %=& b", "", "`\"", 11},         // "%=" is the escape character
                      ScanCase{"echo \"open & quote", "", "`\"", 18},  // runs to the end, no error
                      ScanCase{"(a & b) & c", "", "`\"(", 8},
                      ScanCase{"(a & b", "", "`\"(", 6},  // unclosed "(": the end
                      ScanCase{"if x (a) else (b", ")", "`\"(", 7}, ScanCase{"[a b] c", " ", "`\"[", 5},
                      ScanCase{"[a b c", " ", "`\"[", 2},  // unclosed "[" is ordinary
                      ScanCase{"a/b c", " /", "`\"", 1}, ScanCase{"a/ b", " /", "`\"", 2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });  // "/" before a blank is no stop

TEST(FindUnquoted, UnclosedBackQuoteReportsAndFails) {
  std::string text = "echo `never closed & x";
  EXPECT_EQ(FindUnquoted(text, "", "`\""), -1);
}

TEST(FindUnquoted, PercentPlusBecomesTheSeparator) {
  std::string text = "echo a %+ echo b";
  EXPECT_EQ(FindUnquoted(text, "", "`\""), 7);
  EXPECT_EQ(text, "echo a & echo b");
}

TEST(FindUnquoted, NoCompoundFlagKeepsTheLineWhole) {
  Options().ExpansionFlags = kNoCompound;
  std::string text = "echo a & b | c";
  EXPECT_EQ(FindUnquoted(text, "", "`\""), static_cast<long>(text.size()));
  Options().ExpansionFlags = 0;
}

TEST(FindUnquoted, OtherCommandSepNeedsBlanksAroundDoubleAmpersand) {
  Options().CommandSep = '~';
  std::string joined = "echo a&&b";
  std::string spaced = "echo a && b";
  std::string tilde = "echo a~b";
  EXPECT_EQ(FindUnquoted(joined, "", "`\""), static_cast<long>(joined.size()));
  EXPECT_EQ(FindUnquoted(spaced, "", "`\""), 7);
  EXPECT_EQ(FindUnquoted(tilde, "", "`\""), 6);
  Options().CommandSep = '&';
}

TEST(NthArg, SplitsAtBlanksCommasAndSwitches) {
  const std::string text = "  dir/w, \"my file\" `a b` last";
  EXPECT_EQ(NthArg(text, 0), "dir");
  EXPECT_EQ(NthArg(text, 1), "/w");
  EXPECT_EQ(ArgumentAt(text, 1, CurrentArgumentRules())->position, 5u);
  EXPECT_EQ(NthArg(text, 2), "\"my file\"");
  EXPECT_EQ(NthArg(text, 3), "`a b`");
  EXPECT_EQ(NthArg(text, 4), "last");
  EXPECT_EQ(NthArg(text, 5), "");
}

// One scan over the text gives what NthArg gives for each position, also
// where "%=" is rewritten, a quote is left open or an argument is cut at 511.
TEST(AllArgs, AgreesWithNthArgAtEveryPosition) {
  std::mt19937 random(11);
  const std::string_view alphabet = "ab/ ,\t\"`[]^&%=+";
  std::vector<std::string> texts = {"  dir/w, \"my file\" `a b` last", "a \"open", "%=x y%=z", "", "   ",
                                    std::string(600, 'x') + " y"};
  for (int n = 0; n < 2000; ++n) {
    std::string text(random() % 14, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    texts.push_back(std::move(text));
  }
  for (const std::string& text : texts) {
    std::vector<std::string> expected;
    for (std::size_t i = 0; !NthArg(text, i).empty(); ++i) expected.push_back(NthArg(text, i));
    EXPECT_EQ(AllArgs(text), expected) << "text " << text;
  }
}

TEST(NthArg, BracketRuleGroupsBrackets) {
  const std::string text = "if [a b] == x";
  ArgumentRules brackets = CurrentArgumentRules();
  brackets.brackets = true;
  EXPECT_EQ(NthArg(text, 1), "[a");
  EXPECT_EQ(ArgumentAt(text, 1, brackets)->text, "[a b]");
  EXPECT_EQ(ArgumentAt("[x y] z", 0, brackets)->text, "[x y]");
}

TEST(NthArg, CommaStopsDelimitingWhileAConditionIsRead) {
  TheShell().commaDelimits = false;
  EXPECT_EQ(NthArg("a,b c", 0), "a,b");
  TheShell().commaDelimits = true;
  EXPECT_EQ(NthArg("a,b c", 0), "a");
}

// Rules passed in, not read from the session: a condition's words ignore the
// switch character and commas whatever the globals say.
TEST(ArgumentAt, RulesComeFromTheCallerNotTheSession) {
  const ArgumentRules condition{'\xFF', false, true};
  const auto word = ArgumentAt("a/b,c [x y] z", 1, condition);
  ASSERT_TRUE(word);
  EXPECT_EQ(word->text, "[x y]");
  EXPECT_EQ(word->position, 6u);
  EXPECT_EQ(ArgumentAt("a/b,c [x y] z", 0, condition)->text, "a/b,c");
  EXPECT_EQ(ArgumentAt("a/b,c", 1, ArgumentRules{})->text, "/b");
  EXPECT_EQ(ArgumentAt("a/b,c", 2, ArgumentRules{})->text, "c");
  EXPECT_FALSE(ArgumentAt("a b", 2, ArgumentRules{}));
}

// Plain words are split without the quote-aware scan; every split must still
// end where that scan ends and leave the text as it would ("%=" and "%+"
// rewritten), also where the rules' switch character is not the shell's.
TEST(NextArgument, EndsWhereTheQuoteAwareScanEnds) {
  std::mt19937 random(5);
  const std::string_view alphabet = "ab/ ,\t\"`[]()^&|'-%=+";
  for (const ArgumentRules rules : {ArgumentRules{}, ArgumentRules{'\xFF', false, true}, ArgumentRules{'-', true}}) {
    std::string delimiters = std::string(" \t") + (rules.commaDelimits ? "," : "") + rules.switchChar;
    for (int n = 0; n < 4000; ++n) {
      std::string text(random() % 12, ' ');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
      const std::string original = text;
      std::size_t from = 0, start = 0, end = 0;
      std::string before = text;
      while (NextArgument(text, from, rules, start, end)) {
        const std::size_t scan = before[start] == rules.switchChar ? start + 1 : start;
        const long expected = FindUnquoted(before, delimiters, rules.brackets ? "`\"[" : "`\"", scan);
        ASSERT_EQ(static_cast<long>(end), expected) << '"' << original << "\" from " << start;
        ASSERT_EQ(text, before) << '"' << original << '"';
        if (end == text.size()) break;
      }
    }
  }
}

TEST(NthArg, LongArgumentIsCutAt511) { EXPECT_EQ(NthArg(std::string(600, 'x'), 0).size(), 511u); }

TEST(ParseSwitches, CollectsBitsAndRemovesTheWords) {
  std::string text = "/w *.txt /P /bz";
  std::uint32_t bits = 0;
  EXPECT_EQ(ParseSwitches(text, "BPWZ", bits, false), 0);
  EXPECT_EQ(bits, 0b1111u);
  EXPECT_EQ(text, " *.txt  ");
}

TEST(ParseSwitches, LeadingOnlyStopsAtTheFirstWordAndTakesBlanks) {
  std::string text = "/p  file /w";
  std::uint32_t bits = 0;
  EXPECT_EQ(ParseSwitches(text, "PW", bits, true), 0);
  EXPECT_EQ(bits, 1u);
  EXPECT_EQ(text, "file /w");
}

TEST(ParseSwitches, UnknownLetterIsAnError) {
  std::string text = "/q";
  std::uint32_t bits = 0;
  EXPECT_EQ(ParseSwitches(text, "PW", bits, false), 2);
  EXPECT_EQ(ParseSwitchWord("/p4", "PW"), 1);  // a non-letter ends the word silently
  EXPECT_EQ(ParseSwitchWord("/a:hs", "*ABC"), 1);
}

// One rule for every group: the escape character and "%=" hide a ")", and so
// do quotes; nested groups balance.
TEST(MatchGroup, EscapesAndQuotesHideTheClosingBracket) {
  const struct {
    const char* text;
    std::size_t expected;
  } cases[] = {
      {"(a) b", 2},
      {"(a (b) c) d", 8},
      {"(a^)b) c", 5},
      {"(a%=)b) c", 6},
      {"(\")\") c", 4},
      {"(`)`) c", 4},
      {"(\"^\"\")", 5},               // the escape works inside quotes too
      {"(\") c", std::string::npos},  // an open quote leaves the group open
      {"(a", std::string::npos},
      {"[a [b] c] d", 8},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchGroup(c.text, 0), c.expected) << c.text;
  // A variable function's bracket is matched without the escape character.
  EXPECT_EQ(MatchGroup("[a^]b]", 0, {.escapes = false}), 3u);
  EXPECT_EQ(MatchGroup("[a^]b]", 0), 5u);
}

TEST(MatchGroup, QuotesAreOrdinaryWhenQuotingIsOff) {
  Options().ExpansionFlags = kNoQuotes;
  EXPECT_EQ(MatchGroup("(\")\")", 0), 2u);
  Options().ExpansionFlags = 0;
}

// Looking without rewriting finds the same stops as FindUnquoted, in the
// positions of the text as written.
TEST(PeekUnquoted, FindsTheStopsFindUnquotedFindsWithoutRewriting) {
  const std::string_view lines[] = {"echo a %=& b & c", "echo \"a %=\" & b\" & c", "echo `%=x` & c",
                                    "(a %=) b) & c",    "echo a %+ echo b",        "echo a ^& b"};
  for (std::string_view line : lines) {
    std::string rewritten(line);
    const long found = FindUnquoted(rewritten, "", "`\"(");
    const long peeked = PeekUnquoted(line, "", "`\"(");
    const long shift = static_cast<long>(line.size() - rewritten.size());
    const bool plus = line.find("%+") != std::string_view::npos;
    EXPECT_EQ(peeked, found + (plus ? 0 : shift)) << line;
  }
}

}  // namespace
}  // namespace kesh
