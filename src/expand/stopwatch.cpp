// The three TIMER stopwatches and the elapsed time since a start.
#include <cstdio>

#include "expand/dates.h"

namespace kesh {

std::array<Stopwatch, kStopwatchCount>& Stopwatches() {
  // One set serves the whole process, made on the first call, and ForgetExpansionState resets it
  // through this reference.
  static std::array<Stopwatch, kStopwatchCount> watches;
  return watches;
}

void StartStopwatch(int timer, const os::DateTime& now) {
  // Timers count from zero; a number outside the range is ignored without a report. Starting a
  // running timer overwrites its start.
  if (timer < 0 || timer >= kStopwatchCount) return;
  Stopwatch& watch = Stopwatches()[static_cast<std::size_t>(timer)];
  watch.running = true;
  watch.hours = static_cast<std::uint16_t>(now.hour);
  watch.minutes = static_cast<std::uint16_t>(now.minute);
  watch.seconds = static_cast<std::uint16_t>(now.second);
  watch.hundredths = static_cast<std::uint16_t>(now.hundredths);
}

void StopStopwatch(int timer) {
  // Only the flag is cleared: the old start time stays stored, but FormatElapsedTime ignores it
  // while the flag is off.
  if (timer >= 0 && timer < kStopwatchCount) Stopwatches()[static_cast<std::size_t>(timer)].running = false;
}

std::string FormatElapsedTime(int timer, const os::DateTime& now) {
  Stopwatch start;  // a stopwatch that does not run counts from zero
  if (timer >= 0 && timer < kStopwatchCount && Stopwatches()[static_cast<std::size_t>(timer)].running)
    start = Stopwatches()[static_cast<std::size_t>(timer)];
  int hundredths = now.hundredths - start.hundredths;
  int seconds = now.second - start.seconds;
  int minutes = now.minute - start.minutes;
  int hours = now.hour - start.hours;
  // Borrowing must run from the smallest unit up, since each step can make the next one negative.
  // From 23:59:58.70 to 0:00:01.20 the differences -23, -59, -57, -50 become 0 hours, 0 minutes, 2
  // seconds and 50 hundredths.
  if (hundredths < 0) {
    hundredths += 100;
    --seconds;
  }
  if (seconds < 0) {
    seconds += 60;
    --minutes;
  }
  if (minutes < 0) {
    minutes += 60;
    --hours;
  }
  // No date is kept, so the result stays below 24 hours.
  if (hours < 0) hours += 24;
  const os::CountryInfo& country = Country();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%u%c%02u%c%02u%c%02u", static_cast<unsigned>(hours), country.timeSeparator,
                static_cast<unsigned>(minutes), country.timeSeparator, static_cast<unsigned>(seconds),
                country.decimalSeparator, static_cast<unsigned>(hundredths));
  return buffer;
}

std::string FormatElapsedTime(int timer) { return FormatElapsedTime(timer, os::Now()); }

}  // namespace kesh
