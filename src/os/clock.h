// The clock. KESH_CLOCK selects a private clock for this process: "private"
// keeps real time but makes SetDateTime move only an offset; "private@YYYY-MM-DD
// HH:MM:SS" also starts the clock at that moment; "frozen@YYYY-MM-DD HH:MM:SS"
// is a private clock that stands still at that moment until it is set.
#pragma once
#include <cstdint>

namespace kesh::os {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 2;  // 0 Sunday
};

DateTime Now();
// Milliseconds of a monotonic counter (for timers).
std::uint64_t Milliseconds();
// Sets the system date and time, or only this shell's offset under the double.
int SetDateTime(const DateTime& when);
void SleepMilliseconds(std::uint32_t ms);

// Restart or shut down the machine (systemctl reboot / poweroff); under KESH_REBOOT=record:FILE only appends
// what it would have done to FILE.
int RebootSystem(bool shutdownOnly);

}  // namespace kesh::os
