// Date and time formats of the country, day numbers from 1 January 1980.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "os/clock.h"
#include "os/country.h"

namespace kesh {

// The country information in effect (refreshed by RefreshCountryInfo; the
// AmPm option decides the clock).
const os::CountryInfo& Country();
void RefreshCountryInfo();

std::string FormatShortDate(int year, int month, int day);
std::string FormatLongDate(const os::DateTime& when);
// 12-hour with "a"/"p" (twelveHour) or 24-hour; seconds optional.
std::string FormatClockTime(int hour, int minute, int second, bool twelveHour, bool withSeconds);

}  // namespace kesh
