// ScanText over every conversion, the counting rules and hostile formats.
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

struct ScanCase {
  const char* text;
  const char* format;
  const char* kinds;  // one letter per destination: s string, n number
  int assigned;
  std::vector<std::string> values;  // what each destination holds afterwards
};

// Test names show the format with only letters and digits kept, so they stay
// the same from build to build and quote nothing.
void PrintTo(const ScanCase& c, std::ostream* out) {
  for (const char* p = c.format; *p; ++p) *out << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class ScanTable : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, AssignsAndCounts) {
  const ScanCase& c = GetParam();
  const std::string kinds = c.kinds;
  std::vector<std::string> strings(kinds.size(), "?");
  std::vector<std::int64_t> numbers(kinds.size(), -999);
  std::vector<ScanArg> args;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == 's')
      args.emplace_back(&strings[i]);
    else
      args.emplace_back(&numbers[i]);
  }
  EXPECT_EQ(ScanText(c.text, c.format, args), c.assigned) << "\"" << c.text << "\" with \"" << c.format << "\"";
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    const std::string got = kinds[i] == 's' ? strings[i] : std::to_string(numbers[i]);
    EXPECT_EQ(got, c.values[i]) << "destination " << i << " of \"" << c.format << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ScanTable,
    testing::Values(
        // Sets, suppression and "%n".
        ScanCase{"name=value", "%*[^=]=%n", "n", 0, {"5"}},
        ScanCase{"name=value", "%[^=]=%s", "ss", 2, {"name", "value"}}, ScanCase{"a-b]c", "%[-ab]", "s", 1, {"a-b"}},
        ScanCase{"x]y", "%[]x]%c", "ss", 2, {"", "y"}}, ScanCase{"abcabd", "%4[abc]", "s", 1, {"abca"}},
        ScanCase{"abc;d", "%[abc", "s", 1, {"abc"}}, ScanCase{"abc", "%*s%n", "n", 0, {"3"}},
        // Strings and characters, widths, white space.
        ScanCase{"  hello world", "%s", "s", 1, {"hello"}}, ScanCase{"hello", "%3s%s", "ss", 2, {"hel", "lo"}},
        ScanCase{"x=1", "%s=%d", "sn", 1, {"x=1", "-999"}}, ScanCase{"abcdef", "%c%4c", "ss", 2, {"a", "bcde"}},
        ScanCase{"ab", "%5c", "s", 1, {"ab"}}, ScanCase{"\t\n\v\f\r a", " %c", "s", 1, {"a"}},
        ScanCase{"ab", "a b", "", 0, {}},
        // Numbers.
        ScanCase{"  -42 17 +7", "%d %u%d", "nnn", 3, {"-42", "17", "7"}},
        ScanCase{"12345", "%3d%d", "nn", 2, {"123", "45"}}, ScanCase{"FFz", "%x%s", "ns", 2, {"255", "z"}},
        ScanCase{"ff", "%x", "n", 0, {"-999"}}, ScanCase{"abc", "%d", "n", 0, {"-999"}},
        ScanCase{"-x", "%d", "n", 0, {"-999"}}, ScanCase{"7", "%ld", "s", 1, {"7"}},
        ScanCase{"99999999999999999999999", "%d", "n", 1, {"9223372036854775807"}},
        ScanCase{"-99999999999999999999999", "%d", "n", 1, {"-9223372036854775808"}},
        // The end of the text stops scanning.
        ScanCase{"12", "%d%d", "nn", 1, {"12", "-999"}}, ScanCase{"12   ", "%d %s", "ns", 1, {"12", "?"}},
        ScanCase{"", "%s%n", "sn", 0, {"?", "-999"}}, ScanCase{"", "%n", "n", 0, {"0"}},
        // Literals, "%%" and hostile formats.
        ScanCase{"a%b", "a%%b%n", "n", 0, {"3"}}, ScanCase{"a=b", "a:%s", "s", 0, {"?"}},
        ScanCase{"abc", "a%", "", 0, {}}, ScanCase{"abc", "%99999999999999999999999s", "s", 1, {"abc"}},
        ScanCase{"a b c", "%s %s %s", "s", 1, {"a"}}));

}  // namespace
}  // namespace kesh
