#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "os/directory.h"

namespace kesh::os {
namespace {

// LocalTime converts most stamps by arithmetic on an offset it trusts for a
// whole hour; every stamp must still read as the system's own conversion,
// across changes to and from summer time (whole and half hours), before 1970
// and in a zone that counts leap seconds.
TEST(LocalTime, AgreesWithTheSystemAcrossOffsetChanges) {
  const char* saved = std::getenv("TZ");
  const std::string old = saved ? saved : "";
  for (const char* zone : {"Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns", "right/Europe/London", "UTC"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    LocalTime(-1234567);  // the cache starts afresh in this zone
    // Stamps 7 minutes 13 seconds apart through 2024 and around 1969.
    for (std::int64_t start : {std::int64_t{1704067200}, std::int64_t{-20000000}}) {
      for (std::int64_t t = start; t < start + 366LL * 86400; t += 433) {
        const std::time_t tt = static_cast<std::time_t>(t);
        std::tm tm{};
        ::localtime_r(&tt, &tm);
        const DateTime d = LocalTime(t);
        ASSERT_TRUE(d.year == tm.tm_year + 1900 && d.month == tm.tm_mon + 1 && d.day == tm.tm_mday &&
                    d.hour == tm.tm_hour && d.minute == tm.tm_min && d.second == tm.tm_sec && d.weekday == tm.tm_wday)
            << zone << " at " << t << ": " << d.year << "-" << d.month << "-" << d.day << " " << d.hour << ":"
            << d.minute << ":" << d.second;
      }
    }
  }
  if (saved)
    ::setenv("TZ", old.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  LocalTime(-1234567);
}

}  // namespace
}  // namespace kesh::os
