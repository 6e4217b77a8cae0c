/*
 * Checks the range arguments that select files by size, date and time of day. ParseRanges removes
 * a "/[...]" argument from the command text and fills a RangeFilter, and PassesRanges then applies
 * that filter to a directory entry. The helpers compute expected dates and local file times
 * independently of the parser.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "filecmds/files.h"

namespace kesh {
namespace {

// Takes its own copy of the text, because ParseRanges edits the string it is given.
RangeFilter Parse(std::string text) {
  RangeFilter f;
  EXPECT_EQ(ParseRanges(text, f, false), 0) << text;
  return f;
}

// Year, month and day fall into descending bit fields, so later dates are larger numbers: 31
// January 1993 is 13 << 9 | 1 << 5 | 31, or 6719.
std::uint16_t Packed(int y, int m, int d) { return static_cast<std::uint16_t>((y - 1980) << 9 | m << 5 | d); }

std::int64_t LocalSeconds(int y, int m, int d, int hh, int mm) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = hh;
  tm.tm_min = mm;
  // Lets mktime work out daylight saving; the zero from the initializer would mean standard time
  // and could shift summer hours.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

TEST(ParseRanges, Sizes) {
  const struct {
    const char* text;
    // Both ends are inclusive values in bytes. "K" is 1024 and "k" 1000, a signed second value is
    // relative to the first, and a missing one leaves the top open.
    std::uint64_t low, high;
  } cases[] = {
      {"/[s1K,2K]", 1024, 2048},
      {"/[s10k]", 10000, UINT64_MAX},
      {"/[s2K,-1K]", 1024, 2048},
      {"/[s100,+50]", 100, 150},
      {"/[s1M]", 1048576, UINT64_MAX},
      // Sizes past 4 GB keep their value.
      {"/[s5000M,+1]", 5242880000, 5242880001},
  };
  for (const auto& c : cases) {
    const RangeFilter f = Parse(c.text);
    EXPECT_EQ(f.sizeLow, c.low) << c.text;
    EXPECT_EQ(f.sizeHigh, c.high) << c.text;
  }
}

TEST(ParseRanges, DatesInEitherOrderAndTheArgumentsAreTakenOut) {
  for (const char* text : {"/[d1-1-93,1-31-93] *.c", "/[d1-31-93,1-1-93] *.c"}) {
    std::string args = text;
    RangeFilter f;
    ASSERT_EQ(ParseRanges(args, f, false), 0);
    EXPECT_EQ(args, "*.c");
    EXPECT_EQ(f.dateLowDate, Packed(1993, 1, 1)) << text;
    EXPECT_EQ(f.dateHighDate, Packed(1993, 1, 31)) << text;
    os::DirectoryEntry e;
    e.writeTime = LocalSeconds(1993, 1, 15, 12, 0);
    EXPECT_TRUE(PassesRanges(e, f));
    e.writeTime = LocalSeconds(1993, 2, 1, 0, 0);
    EXPECT_FALSE(PassesRanges(e, f));
  }
}

TEST(ParseRanges, TimesWrapAndExchange) {
  // The parser exchanges the ends, so this means 2:00 to 22:00, in minutes 120 to 1320. The
  // wrapping range below is therefore set by hand.
  RangeFilter f = Parse("/[t22:00,2:00]");
  EXPECT_EQ(f.timeLow, 120);
  EXPECT_EQ(f.timeHigh, 1320);
  os::DirectoryEntry e;
  e.writeTime = LocalSeconds(2020, 5, 5, 12, 0);
  EXPECT_TRUE(PassesRanges(e, f));
  e.writeTime = LocalSeconds(2020, 5, 5, 23, 0);
  EXPECT_FALSE(PassesRanges(e, f));
  // A range that wraps round midnight.
  f = RangeFilter{};
  f.timeLow = 1410;
  f.timeHigh = 30;
  e.writeTime = LocalSeconds(2020, 5, 5, 0, 10);
  EXPECT_TRUE(PassesRanges(e, f));
  e.writeTime = LocalSeconds(2020, 5, 5, 1, 0);
  EXPECT_FALSE(PassesRanges(e, f));
}

TEST(ParseRanges, BadValuesAreReported) {
  ::testing::internal::CaptureStderr();
  std::string args = "/[d13-45-93] x";
  RangeFilter f;
  EXPECT_NE(ParseRanges(args, f, false), 0);
  args = "/[tnoon] x";
  EXPECT_NE(ParseRanges(args, f, false), 0);
  // A size past 64 bits is an error, not a crash or a wrapped number.
  args = "/[s99999999999999999999999] x";
  EXPECT_NE(ParseRanges(args, f, false), 0);
  // These digits fit 64 bits by themselves; the multiplication by "M" is what overflows.
  args = "/[s1,99999999999999999M] x";
  EXPECT_NE(ParseRanges(args, f, false), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Invalid date"), std::string::npos);
  EXPECT_NE(err.find("Invalid time"), std::string::npos);
}

}  // namespace
}  // namespace kesh
