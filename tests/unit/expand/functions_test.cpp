// Variable functions through the dispatcher: documented results, errors and
// the conventions they share.
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/options.h"
#include "core/format.h"
#include "core/messages.h"
#include "expand/country_fixture.h"
#include "expand/functions.h"
#include "os/console.h"

namespace kesh {
namespace {

// Calls the variable functions by name through CallVariableFunction and checks both the returned
// error number and the result text. Most tests pass rows of this type to ExpectCases, which runs
// them in order. Tests that need special conditions first change state shared by the whole process
// (options, random state, code page) and put it back at the end, so that later tests are not
// affected. Two tests use seeded random text instead: one compares the quick number reader of
// @substr with Scan, the other checks that arbitrary arguments give an error or a result of
// limited size.
struct Case {
  const char* name;
  const char* argument;
  const char* result;  // checked when error is 0
  // The exact return value, so a row must name which error it expects.
  int error;
};

constexpr int kOk = 0;
constexpr int kBadParameter = 87;
// Returned when the dispatcher finds no function of that name. NamesAreFoundInAnyCase relies on
// its listed functions not returning 1 for their own argument errors.
constexpr int kUnknownName = 1;

// Checks do not stop the loop, so one wrong row does not hide the rest. Rows run in the order
// written, which matters for functions that keep state, such as @random.
void ExpectCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // The filler shows that a function really sets its result: a row expecting "" would also pass
    // on a string that started empty and was left alone.
    std::string result = "untouched";
    const int error = CallVariableFunction(c.name, c.argument, result);
    const std::string call = std::string("@") + c.name + "[" + c.argument + "]";
    EXPECT_EQ(error, c.error) << call;
    // Error rows hold nullptr as their result, which must not be compared with a std::string.
    if (c.error == kOk) {
      EXPECT_EQ(result, c.result) << call;
    }
  }
}

// @char keeps the low byte: 321 is 256 + 65, hence "A". With a negative length @substr counts the
// start from the end, 0 being the last character: "abcdef,1,-2" starts at "e" and takes two, while
// a start of 9 lies before the text and is moved to its beginning. @comma groups just the leading
// digits, and @repeat takes its first character as the text even if that is a comma.
TEST(Functions, TextResults) {
  ExpectCases({
      {"len", "", "0", kOk},
      {"LEN", "abc", "3", kOk},  // names match without regard to case
      {"ascii", "", "0", kOk},
      {"ascii", "A", "65", kOk},
      {"char", "65", "A", kOk},
      {"char", "321", "A", kOk},  // low 8 bits
      {"char", "0", "", kOk},
      {"comma", "1234567.891", "1,234,567.891", kOk},
      {"comma", "-1234", "-1234", kOk},
      {"comma", "123", "123", kOk},
      {"comma", "1234x56789", "1,234x56789", kOk},
      {"substr", "abcdef,2,3", "cde", kOk},
      {"substr", "abcdef,2", "cdef", kOk},
      {"substr", "abcdef,10", "", kOk},
      {"substr", "abcdef,1,-2", "ef", kOk},
      {"substr", "abcdef,0,-3", "f", kOk},
      {"substr", "abcdef,9,-3", "abc", kOk},
      {"substr", "\"a,b\",1 , 2", "a,", kOk},  // the text's comma is quoted
      {"instr", "2,3,abcdef", "cde", kOk},
      {"instr", "2 , 3 ,abcdef", "cde", kOk},
      {"index", "Hello,LL", "2", kOk},
      {"index", "abc,x", "-1", kOk},
      {"format", "-5,ab", "ab   ", kOk},
      {"format", "5,ab", "   ab", kOk},
      {"format", ".2,abcdef", "ab", kOk},
      {"int", "-12.75", "-12", kOk},
      {"int", "+7", "+7", kOk},
      {"int", "1,234.5", "1,234", kOk},
      {"int", "-x", "", kOk},
      {"numeric", "+1,000.5", "1", kOk},
      {"numeric", "1e5", "0", kOk},
      {"numeric", "", "0", kOk},
      {"numeric", "-", "1", kOk},
      {"repeat", "*,3", "***", kOk},
      {"repeat", ",,2", ",,", kOk},
      {"repeat", "*", "", kOk},
      {"lower", "AbC-1", "abc-1", kOk},
      {"upper", "aBc-1", "ABC-1", kOk},
      {"trim", " \t a b \t ", "a b", kOk},
  });
}

// Some neighbouring inputs succeed in TextResults: @repeat without a count gives empty text but
// fails on an empty argument, and @substr accepts a start past the end but not a negative start
// without a length.
TEST(Functions, TextErrors) {
  ExpectCases({
      {"repeat", "*,300", nullptr, kBadParameter},
      {"repeat", "*,-1", nullptr, kBadParameter},
      {"repeat", "", nullptr, kBadParameter},
      {"substr", "abcdef", nullptr, kBadParameter},
      {"substr", "abcdef,", nullptr, kBadParameter},
      {"substr", "abcdef,-1", nullptr, kBadParameter},
      {"instr", "2,abcdef", nullptr, kBadParameter},
      {"instr", "-1,2,abcdef", nullptr, kBadParameter},
      {"index", "abc", nullptr, kBadParameter},
      {"index", "abc,", nullptr, kBadParameter},
      {"format", "5", nullptr, kBadParameter},
      {"format", "5,", nullptr, kBadParameter},
      {"format", "d,x", nullptr, kBadParameter},           // nothing but flags, width, precision
      {"format", "2000,x", nullptr, kCommandLineTooLong},  // no result outgrows its buffer
      {"word", "x,a b", nullptr, kBadParameter},
  });
}

// The false text may be left out and then counts as empty. The true text may be empty only if
// another comma follows: "abc==ABC,,no" works, "1==1," does not. Quotes protect a comma and stay
// in the result.
TEST(Functions, If) {
  ExpectCases({
      {"if", "1==1,yes,no", "yes", kOk},
      {"if", "1==2,yes,no", "no", kOk},
      {"if", "1==2,yes", "", kOk},
      {"if", "abc==ABC,,no", "", kOk},
      {"if", "10 gt 9,\"a,b\",c", "\"a,b\"", kOk},
      {"if", "1 == 1 .and. 2 lt 1,yes,no", "no", kOk},
      {"if", "1==1", nullptr, kBadParameter},
      {"if", "1==1,", nullptr, kBadParameter},
      {"if", "1 xx 2,yes,no", nullptr, kSyntaxError},
  });
}

// Negative numbers count words from the end, with -0 as the last, so the sign must be seen in the
// text: as integers, 0 and -0 are the same. Only a quoted first argument replaces the delimiters,
// which is why "-a b c" still has three words.
TEST(Functions, Words) {
  ExpectCases({
      {"word", "1,a b c", "b", kOk},
      {"word", "-0,a b c", "c", kOk},
      {"word", "-1,a b c", "b", kOk},
      {"word", "5,a b c", "", kOk},
      {"word", "\"-\",1,x-y-z", "y", kOk},
      {"word", "\"-\" , -0,x-y-z", "z", kOk},
      {"word", "0,`a b` c", "`a b`", kOk},
      {"word", "-0,a \"b c\"", "\"b c\"", kOk},
      {"word", "1,,,a,,b", "b", kOk},
      {"words", "a b c", "3", kOk},
      {"words", "a b c ", "4", kOk},  // trailing delimiters count one more
      {"words", "", "1", kOk},
      {"words", "-a b c", "3", kOk},
      {"words", "\"-\",x-y-z", "3", kOk},
      {"words", "`a b` \"c d\"", "2", kOk},
  });
}

TEST(Functions, NumberResults) {
  ExpectCases({
      {"eval", "2+3*4", "14", kOk},
      {"eval", "10/4=2", "2.50", kOk},
      {"inc", "5", "6", kOk},
      {"dec", "5", "4", kOk},
      {"dec", "0.25", "-0.75", kOk},
      {"random", "5,1", nullptr, kBadParameter},
      {"random", "5", nullptr, kBadParameter},
  });
  // @inc and @dec show up to 8 decimals with no trailing zeros whatever the settings.
  const auto saved = Options();
  // The minimum is now above the maximum; @eval lets the maximum win and shows 1.125 as "1.12",
  // since a dropped 5 does not round up.
  Options().EvalMin = 4;
  Options().EvalMax = 2;
  // The "2.125" of @inc has more decimals than EvalMax allows, and the "0.5" of @dec has fewer
  // than EvalMin asks for, so neither setting reaches them.
  ExpectCases({{"inc", "1.125", "2.125", kOk}, {"dec", "1.5", "0.5", kOk}, {"eval", "1.125", "1.12", kOk}});
  Options() = saved;
}

TEST(Functions, EvalErrorIsReportedByTheEvaluator) {
  ::testing::internal::CaptureStderr();
  std::string result;
  // A negative return marks an error whose message has already been written, unlike the positive
  // numbers in the tables; the next check finds that message with the expression in quotes.
  EXPECT_LT(CallVariableFunction("eval", "5+abc", result), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("\"5+abc\""), std::string::npos);
}

TEST(Functions, RandomFollowsItsGenerator) {
  const std::uint32_t saved = RandomState();
  // Each call moves the generator on, so the expected values hold only for this seed and this
  // order of rows; adding or moving a row changes those after it. The last row spans 2^32 values,
  // a count that does not fit in 32 bits.
  RandomState() = 12345;
  ExpectCases({
      {"random", "1,6", "5", kOk},
      {"random", "1 , 6", "2", kOk},
      {"random", "1,6", "2", kOk},
      {"random", "-2147483648,2147483647", "-1361812669", kOk},  // the whole range
  });
  RandomState() = saved;
}

// Days count from 1-1-80, so 3-1-80 is 31 + 29 = 60, and 43829 is the last day of 2099, the
// highest accepted. @makeage packs the date above a 16-bit time: for 1990 the date part is 10 *
// 512 + 32 + 1 = 5153, and 5153 * 65536 + 12 * 2048 gives 337731584.
TEST(Functions, DatesAndTimes) {
  ExpectCases({
      {"date", "1-1-80", "0", kOk},
      {"date", "3-1-80", "60", kOk},
      {"date", "13-1-90", nullptr, kInvalidDate},
      {"makedate", "0", "01-01-80", kOk},
      {"makedate", "43829", "12-31-99", kOk},
      {"makedate", "43830", nullptr, kBadParameter},
      {"makeage", "1-1-1990,12:00:00", "337731584", kOk},
      {"makeage", "1-1-05", "169934848", kOk},  // 1985: two-digit years count from 1980 here
      {"makeage", "1-1-1985", "169934848", kOk},
      {"makeage", "1-1", nullptr, kInvalidDate},
      {"makeage", "1-1-90,25:00", nullptr, kInvalidTime},
      {"time", "1:00:00", "3600", kOk},
      {"time", "1.2", "3720", kOk},
      {"time", "", "0", kOk},
      {"time", "24:61", nullptr, kInvalidTime},
      {"maketime", "3661", "01:01:01", kOk},
      {"maketime", "86399", "23:59:59", kOk},
      {"maketime", "86400", nullptr, kBadParameter},
      {"timer", "4", nullptr, kBadParameter},
      {"timer", "0", nullptr, kBadParameter},
  });
}

TEST(Functions, TimerShowsElapsedTime) {
  std::string result;
  ASSERT_EQ(CallVariableFunction("timer", "3", result), 0);
  // The value depends on when the test runs, so only its shape is checked: hours of any length,
  // then minutes, seconds and hundredths.
  EXPECT_TRUE(::testing::Matches(::testing::MatchesRegex("[0-9]+:[0-5][0-9]:[0-5][0-9]\\.[0-9][0-9]"))(result))
      << result;
}

// Arguments are read and results written with point and comma exchanged: @numeric accepts
// "1.000,5", and @int cuts "-1.234,5" at the comma but keeps the grouping point.
TEST(Functions, CountrySeparators) {
  kesh::testing::ScopedCountry germany(kesh::testing::kGermany);
  ExpectCases({
      {"comma", "1234567", "1.234.567", kOk},
      {"numeric", "1.000,5", "1", kOk},
      {"int", "-1.234,5", "-1.234", kOk},
      {"makedate", "0", "01.01.80", kOk},
      {"eval", "10/4", "2,5", kOk},
  });
}

TEST(Functions, UpperFollowsTheCodePage) {
  // Under UTF-8 only A to Z change, so multi-byte characters stay whole.
  ExpectCases({{"upper",
                "\xc3\xa4"
                "a",
                "\xc3\xa4"
                "A",
                kOk}});
  // In code page 437 an accented letter is a single byte and has its own capital, so 0x84 becomes
  // 0x8E. The literals are split before "a" because a hex escape would otherwise take that letter
  // as another digit.
  os::SetCodePage437(true);
  ExpectCases({{"upper",
                "\x84\x94\x81"
                "a",
                "\x8e\x99\x9a"
                "A",
                kOk}});
  os::SetCodePage437(false);
}

TEST(Functions, UnknownAndReservedNames) {
  for (const char* name : {"altname", "ems", "extended", "getdir", "getfile", "iniread", "iniwrite", "lpt", "master",
                           "replace", "truename", "xms", "nosuchname", "", "lengthy_name"}) {
    std::string result;
    EXPECT_EQ(CallVariableFunction(name, "x", result), kUnknownName) << name;
  }
}

TEST(Functions, NamesAreFoundInAnyCase) {
  for (const char* name :
       {"ascii", "char", "comma",   "eval", "exetype", "ext",    "fstype", "index", "instr", "int",  "len",
        "lower", "name", "numeric", "path", "repeat",  "substr", "trim",   "upper", "word",  "words"}) {
    std::string lower, upper, mixed;
    std::string upperName = name, mixedName = name;
    // Works only for the letters a to z, so a name with a digit or underscore cannot be added to
    // this list as it is.
    for (char& c : upperName) c = static_cast<char>(c - 'a' + 'A');
    mixedName[0] = upperName[0];
    // The argument does not suit every function; an error is fine as long as all three spellings
    // give the same one. Functions whose result changes between calls, such as @random, do not fit
    // here.
    const int expected = CallVariableFunction(name, "ab,1", lower);
    EXPECT_NE(expected, kUnknownName) << name;
    EXPECT_EQ(CallVariableFunction(upperName, "ab,1", upper), expected) << upperName;
    EXPECT_EQ(CallVariableFunction(mixedName, "ab,1", mixed), expected) << mixedName;
    EXPECT_EQ(upper, lower) << name;
    EXPECT_EQ(mixed, lower) << name;
  }
  // Near misses: the ASCII characters just outside A to Z and a to z, a digit, a byte above 127,
  // and names one letter shorter or longer than "len".
  for (const char* name : {"@eval", "1len", "\x81len", "[len", "`len", "{len", "le", "lens", "zzz"}) {
    std::string result;
    EXPECT_EQ(CallVariableFunction(name, "x", result), kUnknownName) << name;
  }
}

// @substr reads plain digits without the scanner: every text must give what
// the scan gives, the count and both numbers.
TEST(Functions, SubstrNumbersReadAsTheScanReadsThem) {
  // Covers the edges of plain digits: nine against ten digits, missing numbers, and spaces or
  // signs around them. 4294967298 is 2^32 + 2, so a reader that kept only 32 bits would return 2.
  std::vector<std::string> texts = {"2",
                                    "2,3",
                                    "0,0",
                                    "002,010",
                                    "123456789,987654321",
                                    "1234567890,1",
                                    "1,1234567890",
                                    "2,",
                                    ",3",
                                    "2 ,3",
                                    " 2,3",
                                    "2, 3",
                                    "2,3 ",
                                    "+2,3",
                                    "2,-3",
                                    "-2",
                                    "2,3,4",
                                    "2;3",
                                    "",
                                    "x",
                                    "2x,3",
                                    "2,3x",
                                    "99999999999",
                                    "4294967298,1"};
  std::mt19937 random(7);
  // Mostly digits, commas and spaces, so that many random texts are valid or nearly so; the fixed
  // seed repeats the same texts on each run.
  const std::string alphabet = "0123456789, -+x";
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (std::size_t n = random() % 12; n > 0; --n) text += alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    // Both readers start from the same values, so a number that one stores and the other leaves
    // alone shows up as a difference.
    std::int64_t fastStart = -7, fastLength = 32767, scanStart = -7, scanLength = 32767;
    const int fast = functions::ScanSubstrNumbers(text, fastStart, fastLength);
    const int scan = Scan(text, "%d ,%d", &scanStart, &scanLength);
    ASSERT_EQ(fast, scan) << text;
    EXPECT_EQ(fastStart, scanStart) << text;
    EXPECT_EQ(fastLength, scanLength) << text;
  }
}

TEST(Functions, HostileArguments) {
  // Every function answers random text with a result or an error number.
  const std::uint32_t saved = RandomState();
  // One generator serves all the names, so adding or moving a name changes the arguments of those
  // after it.
  std::mt19937 random(3);
  ::testing::internal::CaptureStderr();
  for (const char* name : {"ascii",   "char",   "comma",  "format",   "index",   "instr", "int",      "len",  "lower",
                           "numeric", "repeat", "substr", "trim",     "upper",   "word",  "words",    "eval", "inc",
                           "dec",     "random", "date",   "makedate", "makeage", "time",  "maketime", "timer"}) {
    for (int n = 0; n < 2000; ++n) {
      std::string argument(random() % 24, ' ');
      for (char& c : argument)
        c = random() % 3 ? "0123456789-+,.:;\" \"`ab"[random() % 21] : static_cast<char>(random());
      // About one argument in fifty grows by 1000 equal characters, to at most 23 + 1000 = 1023,
      // the same size that limits a result below.
      if (random() % 50 == 0) argument += std::string(1000, "9-,"[random() % 3]);
      std::string result;
      const int error = CallVariableFunction(name, argument, result);
      // Any error number will do; only a successful call has to keep its result within 1023
      // characters.
      EXPECT_TRUE(error != 0 || result.size() <= 1023) << name << "[" << argument << "]";
    }
  }
  ::testing::internal::GetCapturedStderr();
  // @random is among the names called and has moved the shared generator on.
  RandomState() = saved;
}

}  // namespace
}  // namespace kesh
