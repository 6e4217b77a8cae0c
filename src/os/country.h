// Country settings from the locale, with KESH_COUNTRY overriding fields:
// "country=49;order=dmy;date=.;time=:;decimal=,;thousands=.;clock=24".
#pragma once
#include <string_view>

namespace kesh::os {

struct CountryInfo {
  int country = 1;
  int dateOrder = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char dateSeparator = '-';
  char timeSeparator = ':';
  char decimalSeparator = '.';
  char thousandsSeparator = ',';
  bool clock24 = false;  // the country's own time format
};

CountryInfo ReadCountryInfo();

// The date order, date and time separators and clock of a locale's date and
// time formats ("%d.%m.%Y", "%H:%M:%S"); a separator that is not plain ASCII
// punctuation or a blank leaves the one in info.
void ApplyTimeFormats(CountryInfo& info, std::string_view dateFormat, std::string_view timeFormat);
// The telephone country code of a locale name's territory ("de_DE.UTF-8"
// gives 49), or 0 when it is not known.
int CountryCodeOfLocale(std::string_view localeName);

}  // namespace kesh::os
