// Date and time formats of the country, day numbers from 1 January 1980.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/clock.h"
#include "os/country.h"

namespace kesh {

// The country information in effect. RefreshCountryInfo lets the AmPm option
// decide the 12- or 24-hour clock again; ReloadCountryInfo also reads the
// system's information again (for a changed KESH_COUNTRY).
const os::CountryInfo& Country();
void RefreshCountryInfo();
void ReloadCountryInfo();
bool TwelveHourClock();
// The process's code page (1208 for UTF-8 unless CHCP chose another).
int CurrentCodePage();
void SetCurrentCodePage(int codePage);

inline constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Index 1 to 12; index 0 is empty.
inline constexpr std::array<std::string_view, 13> kMonthNames = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Prompt texts of the date orders: "mm-dd-yy", "dd-mm-yy", "yy-mm-dd".
std::string_view DateOrderName(int dateOrder);

// "%2u%c%02u%c%02u" in the country's date order; the year modulo 100.
std::string FormatShortDate(int month, int day, int year);
// kind 1: the short date of today; otherwise the long date of today.
std::string FormatLongDate(int kind);
std::string FormatLongDate(const os::DateTime& when);
// The current time "%2u%c%02u%c%02u" with the "a"/"p" marker on the 12-hour clock.
std::string FormatClockTime(bool hour24);
std::string FormatClockTime(const os::DateTime& when, bool hour24);
// Stopwatch timer 0..2 as "h:mm:ss.hh".
std::string FormatElapsedTime(int timer);
std::string FormatElapsedTime(int timer, const os::DateTime& now);
// Up to three unsigned numbers separated by one character each ("%u%*1s%u%*1s%u");
// returns how many were read.
int ScanThreeNumbers(std::string_view text, std::array<long, 3>& fields);
// Three numbers in the country's date order; returns how many were read.
int ParseDateFields(std::string_view text, int& month, int& day, int& year);
// 0 with the day number, or the "Invalid date" error number. A relative or
// plain count may rewrite the text's first character to "+".
int DateToDayNumber(std::string& text, long& days);
// 0 with year (years since 1900, 80..199), month and day; 87 outside 0..43829.
int DayNumberToDate(long days, int& year, int& month, int& day);
// 0 with hours and minutes; 2 when text is not a time.
int ParseTimeOfDay(std::string& text, int& hours, int& minutes);

// Day arithmetic for the supported years 1980 to 2099 (every fourth year leaps).
inline constexpr long kLastDayNumber = 43829;  // 31 December 2099
constexpr bool IsLeapYear(int year) { return year % 4 == 0; }
constexpr int DaysInMonth(int year, int month) {
  if (month == 2) return IsLeapYear(year) ? 29 : 28;
  return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}
// Day of the year, 1 to 366.
constexpr int DayOfYear(int year, int month, int day) {
  for (int m = 1; m < month; ++m) day += DaysInMonth(year, m);
  return day;
}
// Days since 1 January 1980 of a date from 1980 on (no range check).
constexpr long DayNumberOf(int year, int month, int day) {
  long days = 0;
  for (int y = 1980; y < year; ++y) days += IsLeapYear(y) ? 366 : 365;
  return days + DayOfYear(year, month, day) - 1;
}
// 0 Sunday; 1 January 1980 was a Tuesday.
constexpr int WeekdayOf(long dayNumber) {
  const long w = (dayNumber + 2) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

// The three stopwatches of TIMER, 0 to 2 here (1 to 3 to the user).
struct Stopwatch {
  bool running = false;
  std::uint16_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};
inline constexpr int kStopwatchCount = 3;
std::array<Stopwatch, kStopwatchCount>& Stopwatches();
// Starts (or restarts) the timer at the given time; stopping clears its running flag.
void StartStopwatch(int timer, const os::DateTime& now);
void StopStopwatch(int timer);

}  // namespace kesh
