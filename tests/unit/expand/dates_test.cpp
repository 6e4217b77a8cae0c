/*
 * Checks the conversions between calendar dates, day numbers (1 January 1980 is 0), times of day
 * and stopwatch readings, together with their text forms. Parsing and formatting can depend on the
 * country settings, so most tests hold a ScopedCountry while they call the functions.
 * DateToDayNumber and ParseTimeOfDay take their text by reference and may rewrite it, so the
 * tables are copied into a fresh string for each row. AmPm and the stopwatches outlive a test, so
 * the tests that change them put the option back or stop the watch.
 */
#include <gtest/gtest.h>

#include "config/options.h"
#include "core/messages.h"
#include "country_fixture.h"
#include "expand/dates.h"

namespace kesh {
namespace {

using testing::ScopedCountry;

TEST(DayNumbers, EveryDayFrom1980To2080RoundTrips) {
  ScopedCountry us(testing::kUnitedStates);
  long expected = 0;
  // The loop runs to 2099 because DayNumberToDate reaches that far, while date text is accepted
  // only up to 2080. The expected number is simply counted up day by day, so a wrong leap year
  // would shift each later day.
  for (int year = 1980; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day, ++expected) {
        if (year <= 2080) {
          std::string text = std::to_string(month) + "-" + std::to_string(day) + "-" + std::to_string(year);
          long days = -1;
          ASSERT_EQ(DateToDayNumber(text, days), 0) << text;
          ASSERT_EQ(days, expected) << text;
        }
        int y = 0, m = 0, d = 0;
        ASSERT_EQ(DayNumberToDate(expected, y, m, d), 0) << expected;
        // The year comes back as an offset from 1900, so 2099 is 199.
        ASSERT_EQ(y + 1900, year);
        ASSERT_EQ(m, month);
        ASSERT_EQ(d, day);
      }
    }
  }
  // 120 years of 365 days and 30 leap days leave the counter at 43830, one past the last valid
  // number.
  EXPECT_EQ(expected - 1, kLastDayNumber);
}

TEST(DayNumbers, RangeEnds) {
  int y = 0, m = 0, d = 0;
  ASSERT_EQ(DayNumberToDate(43829, y, m, d), 0);
  EXPECT_EQ(y, 199);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 31);
  EXPECT_EQ(DayNumberToDate(43830, y, m, d), 87);
  EXPECT_EQ(DayNumberToDate(-1, y, m, d), 87);
  // Weekdays count from Sunday as 0.
  EXPECT_EQ(WeekdayOf(0), 2);                          // 1 January 1980, a Tuesday
  EXPECT_EQ(WeekdayOf(DayNumberOf(2026, 12, 21)), 1);  // a Monday
}

TEST(DateToDayNumber, TextForms) {
  ScopedCountry us(testing::kUnitedStates);
  struct Case {
    const char* text;
    int result;
    long days;
    const char* rewritten;
  };
  // Two-digit years from 80 up belong to the 1900s and lower ones to the 2000s, so 79 is 2079.
  // 3-1-80 is day 60: 31 days of January and 29 of February. A bare number is an offset in days,
  // and its first digit is overwritten by a plus sign without changing the length: "12,1-1-90"
  // becomes "+2,1-1-90". A full date or a signed number leaves the text alone.
  const Case cases[] = {
      {"1-1-80", 0, 0, "1-1-80"},
      {"3-1-80", 0, 60, "3-1-80"},
      {"12-31-79", 0, DayNumberOf(2079, 12, 31), "12-31-79"},
      {"12/31/2080", 0, DayNumberOf(2080, 12, 31), "12/31/2080"},
      {" 3 - 5 - 96", 0, DayNumberOf(1996, 3, 5), " 3 - 5 - 96"},
      {"7", 0, 7, "+"},
      {"12,1-1-90", 0, 12, "+2,1-1-90"},
      {"+30", 0, 30, "+30"},
      {"-3@x", 0, -3, "-3@x"},
      {"13-1-90", kInvalidDate, -1, nullptr},
      {"1-32-90", kInvalidDate, -1, nullptr},
      {"1-1-2081", kInvalidDate, -1, nullptr},
      {"1-1-1979", kInvalidDate, -1, nullptr},
      {"0-5-96", kInvalidDate, -1, nullptr},
      {"5-0-96", kInvalidDate, -1, nullptr},
      {"1-1", kInvalidDate, -1, nullptr},
      {"x", kInvalidDate, -1, nullptr},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    long days = -1;
    EXPECT_EQ(DateToDayNumber(text, days), c.result) << c.text;
    // Rows that fail have a null rewritten text, which must not be compared with a string.
    if (c.result == 0) {
      EXPECT_EQ(days, c.days) << c.text;
      EXPECT_EQ(text, c.rewritten) << c.text;
    }
  }
}

TEST(DateToDayNumber, EmptyTextIsToday) {
  const os::DateTime now = os::Now();
  std::string text;
  long days = -1;
  ASSERT_EQ(DateToDayNumber(text, days), 0);
  EXPECT_EQ(days, DayNumberOf(now.year, now.month, now.day));
}

TEST(ParseDateFields, FollowsTheCountryOrder) {
  struct Case {
    const char* country;
    const char* text;
    int count, month, day, year;
  };
  // Fields are assigned by the country's order but the year is not widened: 96 stays 96. With only
  // two fields, "5.3" in day-month order gives day 5 and month 3, and the year still reads -1.
  const Case cases[] = {
      {testing::kUnitedStates, "3-5-96", 3, 3, 5, 96}, {testing::kGermany, "5.3.1996", 3, 3, 5, 1996},
      {testing::kJapan, "96-03-05", 3, 3, 5, 96},      {testing::kGermany, "5.3", 2, 3, 5, -1},
      {testing::kUnitedStates, "", 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    ScopedCountry country(c.country);
    int month = -1, day = -1, year = -1;
    EXPECT_EQ(ParseDateFields(c.text, month, day, year), c.count) << c.text;
    EXPECT_EQ(month, c.month) << c.text;
    EXPECT_EQ(day, c.day) << c.text;
    EXPECT_EQ(year, c.year) << c.text;
  }
}

TEST(DateFormats, ShortAndLongDateInEveryOrder) {
  struct Case {
    const char* country;
    const char* shortDate;
    const char* longDate;
  };
  // The first field of a short date is padded with a blank and the later ones with zeros. Only the
  // day-first order changes the long date; year-first prints the same as month-first.
  const Case cases[] = {
      {testing::kUnitedStates, " 3-05-96", "Mon  Dec 21, 2026"},
      {"order=dmy;date=-", " 5-03-96", "Mon  21 Dec 2026"},
      {"order=ymd;date=-", "96-03-05", "Mon  Dec 21, 2026"},
      {"order=dmy;date=.", " 5.03.96", "Mon  21 Dec 2026"},
  };
  os::DateTime monday;
  monday.year = 2026;
  monday.month = 12;
  monday.day = 21;
  monday.weekday = 1;
  for (const Case& c : cases) {
    ScopedCountry country(c.country);
    EXPECT_EQ(FormatShortDate(3, 5, 1996), c.shortDate) << c.country;
    EXPECT_EQ(FormatLongDate(monday), c.longDate) << c.country;
  }
  ScopedCountry us(testing::kUnitedStates);
  EXPECT_EQ(FormatShortDate(12, 31, 2000), "12-31-00");
}

TEST(DateFormats, ClockTime) {
  ScopedCountry us(testing::kUnitedStates);
  struct Case {
    int h, m, s;
    bool hour24;
    const char* text;
  };
  // On the 12-hour clock hour 0 shows as 12 with "a", hour 12 stays 12 with "p", and 13 becomes 1.
  // A one-digit hour is padded with a blank on both clocks.
  const Case cases[] = {
      {0, 5, 9, false, "12:05:09a"},  {11, 59, 59, false, "11:59:59a"}, {12, 0, 0, false, "12:00:00p"},
      {13, 7, 0, false, " 1:07:00p"}, {13, 7, 0, true, "13:07:00"},     {0, 5, 9, true, " 0:05:09"},
  };
  for (const Case& c : cases) {
    os::DateTime when;
    when.hour = c.h;
    when.minute = c.m;
    when.second = c.s;
    EXPECT_EQ(FormatClockTime(when, c.hour24), c.text);
  }
  // This is destroyed before the United States settings above, so each object restores what it
  // found.
  ScopedCountry dots("time=.");
  os::DateTime when;
  when.hour = 9;
  EXPECT_EQ(FormatClockTime(when, true), " 9.00.00");
}

TEST(DateFormats, AmPmOptionOverridesTheCountryClock) {
  const std::uint8_t saved = Options().AmPm;
  struct Case {
    std::uint8_t amPm;
    const char* country;
    bool twelve;
  };
  // AmPm 0 follows the country's clock, 1 forces twelve hours and 2 forces twenty-four, so the
  // last two rows pair the option with the opposite country setting.
  const Case cases[] = {
      {0, "clock=12", true},
      {0, "clock=24", false},
      {1, "clock=24", true},
      {2, "clock=12", false},
  };
  for (const Case& c : cases) {
    Options().AmPm = c.amPm;
    ScopedCountry country(c.country);
    EXPECT_EQ(TwelveHourClock(), c.twelve) << int(c.amPm) << c.country;
  }
  Options().AmPm = saved;
  // The last country was unloaded while AmPm was still 2, so the country information is refreshed
  // after the option is back.
  RefreshCountryInfo();
}

TEST(ParseTimeOfDay, Forms) {
  struct Case {
    const char* text;
    int result, hours, minutes;
    const char* rewritten;
  };
  // A suffix turns 12:30a into 0:30 and 1:15p into 13:15. Seconds are accepted but not returned. A
  // bare number is an offset in minutes, not an hour: "90" gives 0 hours and 90 minutes and is
  // rewritten to "+0", as with dates. A null rewritten text means that the text is not checked.
  const Case cases[] = {
      {"12:30a", 0, 0, 30, nullptr}, {"1:15p", 0, 13, 15, nullptr},    {"12:15p", 0, 12, 15, nullptr},
      {"9:05", 0, 9, 5, nullptr},    {"9:05:30 p", 0, 21, 5, nullptr}, {"23.59", 0, 23, 59, nullptr},
      {"90", 0, 0, 90, "+0"},        {"-15", 0, 0, -15, "-15"},        {"x", 2, -1, -1, nullptr},
      {"", 2, -1, -1, nullptr},      {"12x", 2, -1, -1, nullptr},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    int hours = -1, minutes = -1;
    EXPECT_EQ(ParseTimeOfDay(text, hours, minutes), c.result) << c.text;
    EXPECT_EQ(hours, c.hours) << c.text;
    EXPECT_EQ(minutes, c.minutes) << c.text;
    if (c.rewritten) {
      EXPECT_EQ(text, c.rewritten);
    }
  }
}

TEST(Stopwatch, ElapsedTimeBorrowsAcrossFields) {
  ScopedCountry us(testing::kUnitedStates);
  auto at = [](int h, int m, int s, int hs) {
    os::DateTime t;
    t.hour = h;
    t.minute = m;
    t.second = s;
    t.hundredths = hs;
    return t;
  };
  // Hundredths give 10 - 90, which borrows a second and leaves 20; the borrow then runs on through
  // seconds and minutes to the hour, 11 - 10 - 1 = 0.
  StartStopwatch(0, at(10, 59, 59, 90));
  EXPECT_EQ(FormatElapsedTime(0, at(11, 0, 0, 10)), "0:00:00.20");
  StartStopwatch(1, at(23, 30, 0, 0));
  // Hours give 0 - 23, so a day is added: 1 hour, then 45 - 30 = 15 minutes.
  EXPECT_EQ(FormatElapsedTime(1, at(0, 45, 1, 5)), "1:15:01.05");  // across midnight
  StopStopwatch(0);
  EXPECT_FALSE(Stopwatches()[0].running);
  EXPECT_EQ(FormatElapsedTime(0, at(2, 3, 4, 5)), "2:03:04.05");  // stopped: from zero
  StopStopwatch(1);
  ScopedCountry germany(testing::kGermany);
  // Watch 2 is not started here and so also counts from zero; the fraction follows the country's
  // decimal character.
  EXPECT_EQ(FormatElapsedTime(2, at(0, 0, 1, 50)), "0:00:01,50");
}

}  // namespace
}  // namespace kesh
