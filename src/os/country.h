// Country settings from the locale, with KESH_COUNTRY overriding fields:
// "country=49;order=dmy;date=.;time=:;decimal=,;thousands=.;clock=24".
#pragma once

namespace kesh::os {

struct CountryInfo {
  int country = 1;
  int dateOrder = 0;       // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char dateSeparator = '-';
  char timeSeparator = ':';
  char decimalSeparator = '.';
  char thousandsSeparator = ',';
  bool clock24 = false;    // the country's own time format
};

CountryInfo ReadCountryInfo();

}  // namespace kesh::os
