// Short and long dates and clock times in the country's form.
#include <cstdio>

#include "expand/dates.h"

namespace kesh {
namespace {

// "%2u%c%02u%c%02u": the first field blank-padded, the others zero-padded.
std::string ThreeFields(unsigned first, char separator1, unsigned second, char separator2, unsigned third) {
  // Three 32-bit values of at most ten digits each, two separators and the final NUL need 33
  // characters, so the result is not cut short.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%2u%c%02u%c%02u", first, separator1, second, separator2, third);
  return buffer;
}

}  // namespace

std::string FormatShortDate(int month, int day, int year) {
  const os::CountryInfo& country = Country();
  const char sep = country.dateSeparator;
  const auto m = static_cast<unsigned>(month), d = static_cast<unsigned>(day);
  // In order 2 the year leads and is blank-padded: 9 March 2005 with "-" gives " 5-03-09", but
  // "03-09-05" in the default order.
  const auto y = static_cast<unsigned>(year) % 100;
  switch (country.dateOrder) {
    case 1: return ThreeFields(d, sep, m, sep, y);
    case 2: return ThreeFields(y, sep, m, sep, d);
    default: return ThreeFields(m, sep, d, sep, y);
  }
}

// For 1 January 1980 the day number is 0 and the weekday index 2, giving "Tue  Jan 1, 1980", or
// "Tue  1 Jan 1980" in date order 1.
std::string FormatLongDate(const os::DateTime& when) {
  // The weekday follows from the date itself wherever day numbers reach.
  const int weekdayIndex =
      when.year >= 1980 && when.year <= 2099 ? WeekdayOf(DayNumberOf(when.year, when.month, when.day)) : when.weekday;
  // The modulo keeps an out-of-range weekday or month inside its table; month 0 or 13 gives an
  // empty name.
  const std::string_view weekday = kWeekdayNames[static_cast<std::size_t>(weekdayIndex) % 7];
  const std::string_view month = kMonthNames[static_cast<std::size_t>(when.month) % 13];
  std::string out(weekday);
  out += "  ";
  if (Country().dateOrder == 1) {
    out += std::to_string(when.day) + " " + std::string(month);
  } else {
    out += std::string(month) + " " + std::to_string(when.day) + ",";
  }
  char year[16];
  std::snprintf(year, sizeof year, " %4u", static_cast<unsigned>(when.year));
  return out + year;
}

std::string FormatLongDate(int kind) {
  const os::DateTime now = os::Now();
  if (kind == 1) return FormatShortDate(now.month, now.day, now.year);
  return FormatLongDate(now);
}

std::string FormatClockTime(const os::DateTime& when, bool hour24) {
  const char sep = Country().timeSeparator;
  int hour = when.hour;
  std::string marker;
  if (!hour24) {
    // The marker must be chosen before the hour is reduced: 0 becomes 12 with "a", 12 stays 12
    // with "p", and 13:05:09 becomes " 1:05:09p" with ":" as separator.
    marker = hour < 12 ? "a" : "p";
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  return ThreeFields(static_cast<unsigned>(hour), sep, static_cast<unsigned>(when.minute), sep,
                     static_cast<unsigned>(when.second)) +
         marker;
}

std::string FormatClockTime(bool hour24) { return FormatClockTime(os::Now(), hour24); }

}  // namespace kesh
