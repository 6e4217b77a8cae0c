// FormatText over every conversion and flag, hostile formats included.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <cctype>
#include <ostream>

#include <gtest/gtest.h>

#include "core/format.h"

namespace kesh {
namespace {

struct FormatCase {
  const char* format;
  std::vector<FormatArg> args;
  std::string expected;
};

// Test names show the format with only letters and digits kept, so they stay
// the same from build to build and quote nothing.
void PrintTo(const FormatCase& c, std::ostream* out) {
  for (const char* p = c.format; *p; ++p) *out << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class FormatTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, WritesExpectedText) {
  const FormatCase& c = GetParam();
  std::string out = "keep:";
  const std::size_t count = FormatText(out, c.format, c.args);
  EXPECT_EQ(out, "keep:" + c.expected) << "format \"" << c.format << "\"";
  EXPECT_EQ(count, c.expected.size());
}

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatTable,
    testing::Values(
        // Strings: width, negative width, precision, zero fill, far strings.
        FormatCase{"[%s]", {"abc"}, "[abc]"}, FormatCase{"[%5s]", {"ab"}, "[   ab]"},
        FormatCase{"[%-5s]", {"ab"}, "[ab   ]"}, FormatCase{"[%.3s]", {"abcdef"}, "[abc]"},
        FormatCase{"[%-6.3s]", {"abcdef"}, "[abc   ]"}, FormatCase{"[%2s]", {"abcdef"}, "[abcdef]"},
        FormatCase{"[%05s]", {"ab"}, "[000ab]"}, FormatCase{"[%Fs]", {"far"}, "[far]"},
        FormatCase{"[%.0s]", {"abc"}, "[]"},
        // Numbers: sign, fill, base, grouping, values beyond 32 bits.
        FormatCase{"%d|%d|%d", {0, -42, 2147483647}, "0|-42|2147483647"}, FormatCase{"[%5d]", {-42}, "[  -42]"},
        FormatCase{"[%05d]", {-42}, "[-0042]"}, FormatCase{"[%05u]", {42}, "[00042]"},
        FormatCase{"[%-05d]", {42}, "[42   ]"}, FormatCase{"[%.2d]", {12345}, "[12345]"},
        FormatCase{"%u", {4000000000u}, "4000000000"}, FormatCase{"%u|%lu", {-1, -2}, "4294967295|4294967294"},
        FormatCase{"%x|%lx|%x", {255, 0xABCDEF, 0}, "FF|ABCDEF|0"}, FormatCase{"%x", {-1}, "FFFFFFFF"},
        FormatCase{"%Lu", {1000000}, "1,000,000"}, FormatCase{"%Lu|%Lu|%Lu", {0, 999, 1000}, "0|999|1,000"},
        FormatCase{"%Ld", {-1234567}, "-1,234,567"}, FormatCase{"[%6Lu]", {1234}, "[ 1,234]"},
        FormatCase{"%Lu", {5000000000LL}, "5,000,000,000"}, FormatCase{"%ld", {kInt64Min}, "-9223372036854775808"},
        // Characters: width and precision do not apply.
        FormatCase{"[%c][%5c][%-3.1c]", {'x', 'y', 'z'}, "[x][y][z]"}, FormatCase{"%c", {65}, "A"},
        // "*" takes width and precision from the arguments.
        FormatCase{"[%*d]", {6, 42}, "[    42]"}, FormatCase{"[%-*d]", {4, 7}, "[7   ]"},
        FormatCase{"[%*d]", {-4, 7}, "[7   ]"}, FormatCase{"[%.*s]", {2, "abcdef"}, "[ab]"},
        FormatCase{"[%*.*s]", {5, 2, "abcdef"}, "[   ab]"},
        // Other characters after "%" stand for themselves.
        FormatCase{"100%%", {}, "100%"}, FormatCase{"[%q][%5q][%-]", {}, "[q][q][]"},
        // Hostile formats.
        FormatCase{"100%", {}, "100"}, FormatCase{"end%05.3L", {}, "end"}, FormatCase{"[%.s]", {"abc"}, "[]"},
        FormatCase{"[%s][%s][%d]", {"a"}, "[a][][0]"}, FormatCase{"[%s][%d]", {42, "text"}, "[42][text]"},
        FormatCase{"[%.99999999999999999999s]", {"abc"}, "[abc]"}));

TEST(FormatText, CapsHugeWidths) {
  std::string out;
  FormatText(out, "%99999999999999999999s", std::vector<FormatArg>{"x"});
  EXPECT_EQ(out.size(), static_cast<std::size_t>(kMaxFieldWidth));
  EXPECT_EQ(out.back(), 'x');
  out.clear();
  FormatText(out, "%-*d", std::vector<FormatArg>{std::int64_t{1} << 40, 5});
  EXPECT_EQ(out.size(), static_cast<std::size_t>(kMaxFieldWidth));
  EXPECT_EQ(out.front(), '5');
  out.clear();
  // The most negative width from "*": left-justified to the cap; with "-" it is
  // negated again, which must not overflow.
  FormatText(out, "%*d", std::vector<FormatArg>{std::numeric_limits<std::int64_t>::min(), 5});
  EXPECT_EQ(out.size(), static_cast<std::size_t>(kMaxFieldWidth));
  EXPECT_EQ(out.front(), '5');
  out.clear();
  FormatText(out, "%-*d", std::vector<FormatArg>{std::numeric_limits<std::int64_t>::min(), 5});
  EXPECT_EQ(out.back(), '5');
  EXPECT_EQ(out.size(), static_cast<std::size_t>(kMaxFieldWidth));
}

TEST(FormatText, TemplateHelpersFormatAnyArgumentTypes) {
  const std::string name = "list.txt";
  const std::size_t size = 123456;
  EXPECT_EQ(Format("%6Lu %s", size, name), "123,456 list.txt");
  EXPECT_EQ(Format("%s=%c", std::string_view("x"), 'y'), "x=y");
  EXPECT_EQ(Format("plain"), "plain");
}

}  // namespace
}  // namespace kesh
