// Date and time formats of the country, day numbers from 1 January 1980.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "os/clock.h"
#include "os/country.h"

namespace kesh {

// The country information in effect; RefreshCountryInfo reads it again (the
// AmPm option then decides the 12- or 24-hour clock).
const os::CountryInfo& Country();
void RefreshCountryInfo();
bool TwelveHourClock();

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
// Three numbers in the country's date order; returns how many were read.
int ParseDateFields(std::string_view text, int& month, int& day, int& year);
// 0 with the day number, or the "Invalid date" error number. A relative or
// plain count may rewrite the text's first character to "+".
int DateToDayNumber(std::string& text, long& days);
// 0 with year (years since 1900, 80..199), month and day; 87 outside 0..43829.
int DayNumberToDate(long days, int& year, int& month, int& day);
// 0 with hours and minutes; 2 when text is not a time.
int ParseTimeOfDay(std::string& text, int& hours, int& minutes);

}  // namespace kesh
