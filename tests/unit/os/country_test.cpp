// The country settings a locale's date and time formats and its name give.
#include <gtest/gtest.h>

#include "os/country.h"

namespace kesh::os {
namespace {

TEST(CountryFromLocale, DateAndTimeFormats) {
  struct Case {
    const char* date;
    const char* time;
    int order;
    char dateSep, timeSep;
    bool clock24;
  };
  const Case cases[] = {
      {"%m/%d/%Y", "%r", 0, '/', ':', false},                                                 // en_US
      {"%d.%m.%Y", "%T", 1, '.', ':', true},                                                  // de_DE
      {"%d/%m/%y", "%H:%M:%S", 1, '/', ':', true},                                            // en_GB
      {"%Y-%m-%d", "%H.%M.%S", 2, '-', '.', true},                                            // sv_SE, fi_FI
      {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "%H\xe6\x99\x82%M", 2, '-', ':', true},  // ja_JP
      {"%D", "%l:%M %p", 0, '/', ':', false},
      {"%-d %b %EY", "%k:%M", 1, '-', ':', true},  // a blank does not separate fields
      {"", "", 0, '-', ':', false},                // nothing to go by: the defaults stay
  };
  for (const Case& c : cases) {
    CountryInfo info;
    ApplyTimeFormats(info, c.date, c.time);
    EXPECT_EQ(info.dateOrder, c.order) << c.date;
    EXPECT_EQ(info.dateSeparator, c.dateSep) << c.date;
    EXPECT_EQ(info.timeSeparator, c.timeSep) << c.time;
    EXPECT_EQ(info.clock24, c.clock24) << c.time;
  }
}

TEST(CountryFromLocale, CountryCodeOfTheTerritory) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", 49}, {"en_US", 1}, {"en_GB.ISO-8859-1", 44}, {"ja_JP@euro", 81}, {"C.UTF-8", 0},
      {"xx_QQ", 0},        {"de", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CountryCodeOfLocale(c.name), c.code) << c.name;
}

}  // namespace
}  // namespace kesh::os
