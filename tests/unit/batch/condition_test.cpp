/*
 * Checks EvaluateCondition in both of its forms: one takes a mode and cuts the condition off the
 * string it is given, the other leaves the string alone and reports through references where the
 * rest starts and whether the condition holds. Tables of texts are run row by row, each on its own
 * copy. Each test first tries NthArg and skips itself if the splitter does not answer, since a
 * failure would then say nothing about conditions.
 */
#include <gtest/gtest.h>

#include <string>

#include "batch/batch.h"
#include "core/commands.h"
#include "core/shell.h"

namespace kesh {
namespace {

// Conditions read their words with the command-line processor's splitter.
bool SplitterPresent() { return NthArg("a b", 1) == "b"; }

struct Case {
  const char* text;
  // 1 for true, 0 for false, -1 if the text can't be evaluated or, in mode 1, no command follows.
  int result;
  const char* command;  // what mode 1 leaves
};

TEST(EvaluateCondition, ComparisonsAndConnectors) {
  if (!SplitterPresent()) GTEST_SKIP() << "argument splitter not linked";
  // The row with .OR. and .AND. fixes the order of connectors: taken left to right, (true or
  // false) and false gives 0, while binding .AND. first would give 1.
  const Case cases[] = {
      {"a==b echo x", 0, "echo x"},
      {"a == a echo x", 1, "echo x"},
      {"a ==a echo x", 1, "echo x"},
      {"a== a echo x", 1, "echo x"},
      {"ABC == abc echo", 1, "echo"},
      {"\"a\"==\"a\" echo", 1, "echo"},
      {"\"a==a\" echo", 1, "echo"},
      {"abc lt abd echo", 1, "echo"},
      {"b ge a echo", 1, "echo"},
      {"a != b echo", 1, "echo"},
      {"a ne a echo", 0, "echo"},
      {"NOT a==a .OR. b==b echo", 1, "echo"},
      {"a==a .OR. b==c .AND. c==d echo", 0, "echo"},
      {"a==a .XOR. b==b echo", 0, "echo"},
      {"a==a .xor. b==c echo", 1, "echo"},
      // "%=" is the escape character in a word; the command after stays as written.
      {"a%=b == a%=b echo %=x", 1, "echo %=x"},
      {"a%= b == a%= b echo", 1, "echo"},
      // Numbers compare by value: whole numbers, fractions, signs, long ones.
      {"10 gt 9 echo", 1, "echo"},
      {"10 gt 9x echo", 0, "echo"},  // text: "1" < "9"
      {"007 eq 7 echo", 1, "echo"},
      {"-0 eq 0 echo", 1, "echo"},
      {"-12 lt -3 echo", 1, "echo"},
      {"+5 ge 5 echo", 1, "echo"},
      {"1.5 gt 1.25 echo", 1, "echo"},
      {"2 lt 1.999 echo", 0, "echo"},
      {"1234567890123456 gt 999999999999999 echo", 1, "echo"},
      {"-1234567890123456 lt 1 echo", 1, "echo"},
      {"a == echo", -1, nullptr},  // the operand is taken, no command is left
      {"a xx b echo", -1, nullptr},
      {"a==a", -1, nullptr},
      {"\"abc == abc echo", -1, nullptr},  // an unclosed quote swallows the rest
      {"", -1, nullptr},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(EvaluateCondition(text, 1), c.result) << c.text;
    // Rows that fail have no command, and their leftover text is not checked. A false condition
    // still leaves its command: "a==b echo x" gives 0 and "echo x".
    if (c.command) {
      EXPECT_EQ(text, c.command) << c.text;
    }
  }
}

TEST(EvaluateCondition, ErrorLevelAndModeZero) {
  if (!SplitterPresent()) GTEST_SKIP() << "argument splitter not linked";
  TheShell().errorLevel = 2;
  // Mode 0 needs no command after the condition, so "errorlevel 2" alone is complete, where "a==a"
  // alone gives -1 in mode 1.
  const struct {
    const char* text;
    int result;
  } cases[] = {
      {"errorlevel 2", 1},
      {"errorlevel 3", 0},
      {"errorlevel == 2", 1},
      {"errorlevel == 1", 0},
      {"ERRORLEVEL lt 5", 1},
      {"a==a trailing words ignored", 1},
      {"a", -1},
      {"%undefinedvar == ", -1},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(EvaluateCondition(text, 0), c.result) << c.text;
  }
  // The level belongs to the shared shell object, and tests that run later would otherwise see 2.
  TheShell().errorLevel = 0;
}

}  // namespace
}  // namespace kesh

namespace kesh {
namespace {

TEST(EvaluateCondition, PositionFormLeavesTheTextAlone) {
  if (!SplitterPresent()) GTEST_SKIP() << "argument splitter not linked";
  std::string text = "a == a echo yes";
  std::size_t rest = 0;
  bool value = false;
  // This form returns 0 for success and gives the truth separately, so a false condition is not
  // mistaken for a failure.
  ASSERT_EQ(EvaluateCondition(text, rest, value), 0);
  EXPECT_TRUE(value);
  EXPECT_EQ(text.substr(rest), "echo yes");
  EXPECT_EQ(text, "a == a echo yes");
  text = "a ==";
  // The operand after "==" is missing, which this form reports as 2 instead of -1.
  EXPECT_EQ(EvaluateCondition(text, rest, value), 2);
}

}  // namespace
}  // namespace kesh
