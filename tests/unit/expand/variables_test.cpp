/*
 * Runs command lines through variable expansion and checks the three things an Expansion carries:
 * the result code (0, or 2 on an error), the text and the reported message. The tests first fill
 * the environment with Set, and where needed a batch frame or the expansion flags, and then call
 * Variables. The first group covers references, nesting, limits and batch parameters; the second
 * covers where the first command of a line ends, since text beyond that point stays unexpanded.
 */
#include <gtest/gtest.h>

#include "expansion_fixture.h"

namespace kesh {
namespace {

using testing::Expansion;
using testing::MessageOf;

class VariablesTest : public testing::ExpansionTest {};

TEST_F(VariablesTest, References) {
  Set("KT_PATH", "C:\\bin;C:\\usr\\bin");
  Set("KT_X", "KT_PATH");
  Set("KT_A", "one");
  Set("KT_B", "two");
  Set("1", "first");
  struct Case {
    const char* in;
    const char* out;
  };
  // A pair of percent signs gives one, and an odd one left at the end vanishes, so "%%%" becomes
  // "%". In "%KT_A%%KT_B%" the first name takes its closing sign before pairs are looked for,
  // which is why two values come out. In "%[%KT_X%]" the inner reference gives KT_PATH, which is
  // then looked up itself. Back-quotes protect a reference; double quotes and a caret do not.
  const Case cases[] = {
      {"echo %%", "echo %"},
      {"%", ""},
      {"%%", "%"},
      {"%%%", "%"},
      {"echo x", "echo x"},  // no "%": nothing to do
      {"", ""},
      {"echo 100%", "echo 100"},
      {"echo %KT_PATH", "echo C:\\bin;C:\\usr\\bin"},
      {"echo %KT_PATH%", "echo C:\\bin;C:\\usr\\bin"},
      {"echo %KT_A%%KT_B%", "echo onetwo"},
      {"echo %KT_A%-%KT_B", "echo one-two"},
      {"echo %%KT_A%%", "echo %KT_A%"},
      {"echo 50% off", "echo 50% off"},
      {"echo %KT_NONE%x", "echo x"},
      {"echo %[%KT_X%]", "echo C:\\bin;C:\\usr\\bin"},
      {"echo %[KT_A]s", "echo ones"},
      {"echo %1", "echo first"},  // outside a batch file: a variable named "1"
      {"echo `%KT_A%` %KT_B%", "echo `%KT_A%` two"},
      {"echo \"%KT_A%\"", "echo \"one\""},
      {"echo ^%KT_A%", "echo ^one"},
  };
  for (const Case& c : cases) {
    const Expansion e = Variables(c.in);
    EXPECT_EQ(e.result, 0) << c.in;
    EXPECT_EQ(e.text, c.out) << c.in;
    EXPECT_EQ(e.errors, "") << c.in;
  }
}

// A text without "%" is left alone, but an unclosed back-quote in it is
// still reported, as the scan for the command's end always did.
TEST_F(VariablesTest, UnclosedBackQuoteWithoutPercentIsReported) {
  const Expansion e = Variables("echo `abc");
  EXPECT_EQ(e.result, 2);
  EXPECT_EQ(e.text, "echo `abc");
  EXPECT_EQ(e.errors, testing::MessageOf(kNoClosingQuote));
}

TEST_F(VariablesTest, GroupAtTheStartIsLeftForItsCommands) {
  Set("KT_A", "one");
  // The group's text keeps its references so that its commands can be expanded later, but the
  // redirection after the closing parenthesis is expanded now.
  EXPECT_EQ(Variables("(echo %KT_A%) > %KT_A%").text, "(echo %KT_A%) > one");
  EXPECT_EQ(Variables("(echo %KT_A%", 1).text, "(echo one");  // argument text: no groups
}

TEST_F(VariablesTest, ValuesAreScannedAgainUnlessNestingIsOff) {
  Set("KT_A", "%KT_B%!");
  Set("KT_B", "two");
  // The value "%KT_B%!" is put in and scanned again, giving "two!". Without nesting it is put in
  // once and stays as it is; with kNoVariables even the first reference stays.
  EXPECT_EQ(Variables("echo %KT_A%").text, "echo two!");
  Options().ExpansionFlags = kNoNestedVariables;
  EXPECT_EQ(Variables("echo %KT_A%").text, "echo %KT_B%!");
  Options().ExpansionFlags = kNoVariables;
  EXPECT_EQ(Variables("echo %KT_A%").text, "echo %KT_A%");
}

TEST_F(VariablesTest, SelfReferenceEndsInVariableLoop) {
  // The value has no closing sign and puts back the same reference at the same length, so the
  // length limit would not end the loop.
  Set("KT_A", "%KT_A");
  Expansion e = Variables("echo %KT_A%");
  EXPECT_EQ(e.result, 2);
  EXPECT_EQ(e.errors, MessageOf(kVariableLoop, "%KT_A"));

  Set("KT_P", "%KT_Q");
  Set("KT_Q", "%KT_P");
  e = Variables("echo %KT_P% & rest");
  EXPECT_EQ(e.result, 2);
  // Two variables that name each other take turns, so the check covers just the start of the
  // message and leaves open which name and how much of the rest it quotes.
  EXPECT_NE(e.errors.find(MessageOf(kVariableLoop, "%KT_P").substr(0, 10)), std::string::npos);

  Options().ExpansionFlags = kNoNestedVariables;
  e = Variables("echo %KT_A%");
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.text, "echo %KT_A");
}

TEST_F(VariablesTest, GrowingSelfReferenceStopsAtTheLimit) {
  // Each round adds an "x", so here the line reaches its length limit before the loop check steps
  // in, and the message is a different one.
  Set("KT_G", "x%KT_G%");
  const Expansion e = Variables("echo %KT_G%");
  EXPECT_EQ(e.result, 2);
  EXPECT_EQ(e.errors, MessageOf(kCommandLineTooLong));
  EXPECT_LE(e.text.size(), kLineBufferMax);
}

TEST_F(VariablesTest, ArgumentNestingDeeperThanTenIsAVariableLoop) {
  // Builds calls inside one another around a single reference: two levels give "echo
  // %@x[%@x[%KT_A%]]". Eleven levels are the first to be refused.
  auto nestedCall = [](int levels) {
    std::string text = "echo ";
    for (int i = 0; i < levels; ++i) text += "%@x[";
    text += "%KT_A%";
    for (int i = 0; i < levels; ++i) text += "]";
    return text;
  };
  Set("KT_A", "a");
  const std::string loop = MessageOf(kVariableLoop);
  EXPECT_EQ(Variables(nestedCall(11)).errors, loop);
  EXPECT_EQ(Variables(nestedCall(50)).errors, loop);
  const Expansion ten = Variables(nestedCall(10));
  EXPECT_EQ(ten.result, 2);  // the function itself fails, not the nesting
  EXPECT_NE(ten.errors, loop);
  // The depth starts again with every command line.
  EXPECT_NE(Variables(nestedCall(10)).errors, loop);
}

TEST_F(VariablesTest, SyntaxErrors) {
  struct Case {
    const char* in;
    const char* reported;
  };
  // The message quotes the text from the offending percent sign to the end, without the "echo "
  // before it. A function name must be followed directly by its bracket, must not be empty, and
  // fails here at eleven letters; an unclosed bracket is an error with or without a function.
  const Case cases[] = {
      {"echo %@len", "%@len"},
      {"echo %@len x", "%@len x"},
      {"echo %@[x]", "%@[x]"},
      {"echo %@len[abc", "%@len[abc"},
      {"echo %@abcdefghijk[x]", "%@abcdefghijk[x]"},
      {"echo %[abc", "%[abc"},
  };
  for (const Case& c : cases) {
    const Expansion e = Variables(c.in);
    EXPECT_EQ(e.result, 2) << c.in;
    EXPECT_EQ(e.errors, MessageOf(kSyntaxError, c.reported)) << c.in;
  }
}

TEST_F(VariablesTest, BracketsBalanceAndQuotesHideThem) {
  Set("KT_AB", "found");
  Set("KT_A", "A");
  // The inner reference gives "A", which completes the outer name to KT_AB.
  EXPECT_EQ(Variables("echo %[KT_%[KT_A]B]").text, "echo found");
  // The quoted bracket does not close the name, so the name is the three characters "]" with their
  // quotes. It has no value, and "x" remains.
  EXPECT_EQ(Variables("echo %[\"]\"]x").text, "echo x");
  // With quoting switched off, quotes neither hide brackets nor protect references.
  Options().ExpansionFlags = kNoQuotes;
  // Now the first bracket closes, the name is a lone quote without a value, and the rest stays as
  // text.
  EXPECT_EQ(Variables("echo %[\"]\"]x").text, "echo \"]x");
  EXPECT_EQ(Variables("echo `%KT_A%`").text, "echo `A`");
}

TEST_F(VariablesTest, LengthLimits) {
  const std::string prefix = "echo ";
  // A value that fills the main buffer exactly fits; one more character does not.
  Set("KT_FILL", std::string(kExpansionBufferMax, 'v'));
  // The filler makes up the difference: 5 characters of prefix, the x's and the 1022 of the value
  // add up to kLineBufferMax exactly. The "x" put in front further down goes one over.
  std::string line = prefix + std::string(kLineBufferMax - prefix.size() - kExpansionBufferMax, 'x') + "%KT_FILL%";
  Expansion e = Variables(line);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.text.size(), kLineBufferMax);
  e = Variables("x" + line);
  EXPECT_EQ(e.result, 2);
  EXPECT_EQ(e.errors, MessageOf(kCommandLineTooLong));
  // Other buffers hold 1022.
  e = Variables("%KT_FILL%", 1, kExpansionBufferMax);
  EXPECT_EQ(e.result, 0);
  e = Variables("x%KT_FILL%", 1, kExpansionBufferMax);
  EXPECT_EQ(e.errors, MessageOf(kCommandLineTooLong));
  // A value of 1023 characters never fits.
  Set("KT_HUGE", std::string(kExpansionBufferMax + 1, 'h'));
  e = Variables("echo %KT_HUGE%");
  EXPECT_EQ(e.result, 2);
  EXPECT_EQ(e.errors, MessageOf(kCommandLineTooLong));
  // Neither does a function argument of 1023.
  e = Variables("echo %[" + std::string(kExpansionBufferMax + 1, 'a') + "]");
  EXPECT_EQ(e.errors, MessageOf(kCommandLineTooLong));
  // A long name is looked up by its first 80 characters.
  Set(std::string(80, 'N'), "long");
  // The ten surplus letters are dropped with the name and do not stay behind as text.
  EXPECT_EQ(Variables("echo %" + std::string(90, 'N') + "%.").text, "echo long.");
}

TEST_F(VariablesTest, BatchParametersFollowTheShiftCount) {
  RunningBatch({"T.BTM", "a", "b", "c", "d"});
  struct Case {
    int shift;
    const char* in;
    const char* out;
  };
  // Parameter numbers are counted from the shift: with a shift of 1, %0 is "a" and %# is 4 - 1 =
  // 3. "%2$" joins the parameters from the second on with blanks, and "%$" starts at the first. A
  // parameter number is one digit, so "%01" is %0 followed by a "1". Past the last parameter the
  // value is empty, as no variable "5" is set here.
  const Case cases[] = {
      {0, "%0,%1,%4,%#", "T.BTM,a,d,4"},
      {0, "%2$,%$,%4$,%5$.", "b c d,a b c d,d,."},
      {0, "%01", "T.BTM1"},
      {0, "%5.", "."},
      {1, "%0,%1,%2$,%#", "a,b,c d,3"},
      {4, "%0,%1,%#,%$.", "d,,0,."},
  };
  for (const Case& c : cases) {
    CurrentFrame().shift = c.shift;
    const Expansion e = Variables(c.in);
    EXPECT_EQ(e.result, 0) << c.in;
    EXPECT_EQ(e.text, c.out) << c.in << " shift " << c.shift;
  }
}

TEST_F(VariablesTest, MissingBatchParameterFallsBackToTheEnvironment) {
  Set("5", "five");
  RunningBatch({"T.BTM", "a", "b", "c"});
  // Parameter 5 does not exist, so the variable named "5" is used; parameter 3 exists and gives
  // "c".
  EXPECT_EQ(Variables("%5 %3").text, "five c");
}

TEST_F(VariablesTest, JoinedParametersHaveTheBufferLimit) {
  std::vector<std::string> args = {"T.BTM"};
  for (int i = 0; i < 6; ++i) args.push_back(std::string(200, 'a' + i));
  RunningBatch(args);
  // Six parameters of 200 and five blanks make 1205 characters, over the 1022 allowed for one
  // value although the line itself has room. From the second on it is 5 * 200 + 4 = 1004, which
  // fits.
  EXPECT_EQ(Variables("%$").errors, MessageOf(kCommandLineTooLong));
  EXPECT_EQ(Variables("%2$").result, 0);
}

TEST_F(VariablesTest, SingleLetterForVariablesComeFirst) {
  // The variable of a FOR is kept in the environment under its letter with a \x01 in front. It
  // wins over longer names: "%FX" gives the value of F and then a plain "X", even though FX is
  // set.
  Set(std::string(1, '\x01') + "F", "value");
  Set("FX", "environment");
  EXPECT_EQ(Variables("echo %F %FX %F%").text, "echo value valueX value");
}

TEST_F(VariablesTest, ErrorLevelAndLastResult) {
  const int level = TheShell().errorLevel, last = TheShell().lastResult;
  TheShell().errorLevel = 3;
  TheShell().lastResult = 1;
  // The closing percent sign of "%?%" belongs to the reference and is not left in the text.
  EXPECT_EQ(Variables("%?,%_?,%?%").text, "3,1,3");
  TheShell().errorLevel = level;
  TheShell().lastResult = last;
}

}  // namespace
}  // namespace kesh

namespace kesh {
namespace {

class CommandEndTest : public testing::ExpansionTest {};

// Inserted values can move the end of the command: a separator in a value
// ends it there, a quote in a value hides a separator that follows.
TEST_F(CommandEndTest, ValuesThatSplitOrJoinCommands) {
  Set("KT_SEP", "a & b");
  Set("KT_QUOTE", "\"");
  Set("KT_W", "w");
  Set("KT_PLAIN", "x y");
  Set("KT_PLUS", "a%+echo b");
  Set("KT_GROW", "x%%y");
  struct Case {
    const char* in;
    const char* out;
  };
  // The last %KT_W% is the probe: "w" means that it still belonged to the first command, and an
  // untouched reference means that the command had ended before it. The separator in KT_SEP ends
  // the command early, while the quote from KT_QUOTE opens a quoted stretch that hides the "&", so
  // the reference behind it is expanded.
  const Case cases[] = {
      {"echo %KT_PLAIN% %KT_W% & echo %KT_W%", "echo x y w & echo %KT_W%"},
      {"echo %KT_SEP% %KT_W%", "echo a & b %KT_W%"},
      {"echo %KT_QUOTE% & %KT_W%", "echo \" & w"},
      {"echo %%%KT_W% & %KT_W%", "echo %w & %KT_W%"},
      {"echo a|%KT_W%", "echo a|%KT_W%"},
      {"echo `x %KT_W%` %KT_W%", "echo `x %KT_W%` w"},
      {"echo %KT_PLUS% %KT_W%", "echo a&echo b %KT_W%"},  // "%+" in a value separates
      {"echo %KT_GROW% %KT_W%", "echo x%y w"},
      // a function's value in text with nothing the splitter looks at
      {"echo %@lower[%KT_SEP%] %KT_W%", "echo a & b %KT_W%"},
      {"echo %@lower[%%]+ %KT_W%", "echo & %KT_W%"},  // a "%" next to "+" makes "%+"
      {"echo %@lower[%%]= %KT_W%", "echo ^ w"},       // and next to "=" the escape
      {"echo %@lower[W] %KT_W%", "echo w w"},
  };
  for (const Case& c : cases) {
    const testing::Expansion e = Variables(c.in);
    EXPECT_EQ(e.result, 0) << c.in;
    EXPECT_EQ(e.text, c.out) << c.in;
  }
}

// Guards against a value kept from an earlier expansion: the reference is the same each time, and
// after the first change even the length is, so nothing but the new characters can tell them
// apart.
TEST_F(CommandEndTest, ExpansionFollowsEveryChange) {
  Set("KT_SAME", "aaaa");
  EXPECT_EQ(Variables("%KT_SAME%").text, "aaaa");
  Set("KT_SAME", "bbbb");  // same length, same place in the list
  EXPECT_EQ(Variables("%KT_SAME%").text, "bbbb");
  Set("KT_SAME", "");
  // Brackets without a percent sign in front are plain text; they make the empty value visible.
  EXPECT_EQ(Variables("[%KT_SAME%]").text, "[]");
  Set("KT_NEW", "new");
  EXPECT_EQ(Variables("%kt_new%").text, "new");
  EXPECT_EQ(Variables("%[KT_NEW=ignored]").text, "new");  // a name ends at "="
}

}  // namespace
}  // namespace kesh
