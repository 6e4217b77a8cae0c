// The clock, with the private double of KESH_CLOCK: an offset applied to every
// reading, which SetDateTime moves instead of the system clock.
#include "os/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "os/errors.h"
#include "os/signals.h"

namespace kesh::os {
namespace {

struct ClockSetting {
  bool isPrivate = false;
  bool frozen = false;         // "frozen@": the clock moves only when set
  bool refused = false;        // KESH_CLOCK set to something unknown
  long long offsetCentis = 0;  // added to the real time, in hundredths
};

long long RealCentis() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 100 + ts.tv_nsec / 10000000;
}

bool ParseMoment(const char* text, std::tm& tm) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  const int n = std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  if (n < 3) return false;
  tm = std::tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return true;
}

ClockSetting LoadSetting() {
  ClockSetting s;
  const char* setting = std::getenv("KESH_CLOCK");
  if (!setting || !*setting) return s;
  const char* moment = nullptr;
  if (std::strncmp(setting, "frozen@", 7) == 0) {
    s.frozen = true;
    moment = setting + 7;
  } else if (std::strncmp(setting, "private", 7) != 0 || (setting[7] != '\0' && setting[7] != '@')) {
    s.refused = true;  // never fall through to the real clock on a typo
    s.isPrivate = true;
    return s;
  } else if (setting[7] == '@') {
    moment = setting + 8;
  }
  s.isPrivate = true;
  std::tm tm;
  if (moment && ParseMoment(moment, tm)) {
    const std::time_t start = std::mktime(&tm);
    const long long base = s.frozen ? 0 : RealCentis();
    if (start != static_cast<std::time_t>(-1)) s.offsetCentis = static_cast<long long>(start) * 100 - base;
  }
  return s;
}

ClockSetting& Setting() {
  static ClockSetting setting = LoadSetting();
  return setting;
}

}  // namespace

// The frozen clock stands still, so elapsed times are exact.
long long ClockCentis() { return Setting().frozen ? 0 : RealCentis(); }

DateTime Now() {
  const long long centis = ClockCentis() + Setting().offsetCentis;
  const std::time_t t = static_cast<std::time_t>(centis / 100);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  DateTime w;
  w.year = tm.tm_year + 1900;
  w.month = tm.tm_mon + 1;
  w.day = tm.tm_mday;
  w.hour = tm.tm_hour;
  w.minute = tm.tm_min;
  w.second = tm.tm_sec;
  w.hundredths = static_cast<int>(centis % 100);
  w.weekday = tm.tm_wday;
  return w;
}

std::uint64_t Milliseconds() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

int SetDateTime(const DateTime& when) {
  std::tm tm{};
  tm.tm_year = when.year - 1900;
  tm.tm_mon = when.month - 1;
  tm.tm_mday = when.day;
  tm.tm_hour = when.hour;
  tm.tm_min = when.minute;
  tm.tm_sec = when.second;
  tm.tm_isdst = -1;
  const std::time_t target = std::mktime(&tm);
  if (target == static_cast<std::time_t>(-1)) return kErrorInvalidParameter;
  ClockSetting& s = Setting();
  if (s.refused) return kErrorAccessDenied;
  const long long centis = static_cast<long long>(target) * 100 + when.hundredths;
  if (s.isPrivate) {
    s.offsetCentis = centis - ClockCentis();
    return 0;
  }
  struct timespec ts {};
  ts.tv_sec = static_cast<std::time_t>(centis / 100);
  ts.tv_nsec = static_cast<long>(centis % 100) * 10000000;
  return ::clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : ErrorFromErrno(errno);
}

void SleepMilliseconds(std::uint32_t ms) {
  struct timespec left {
    static_cast<std::time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000
  };
  // A break cuts the wait short; any other signal does not.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    if (SignalPending()) return;
  }
}

}  // namespace kesh::os
