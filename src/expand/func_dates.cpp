// Variable functions on dates and times: @date, @makedate, @makeage, @time,
// @maketime and @timer. Day numbers count from 1 January 1980.
#include <string>

#include "core/format.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "expand/functions.h"

namespace kesh::functions {
namespace {

constexpr std::int64_t kLastDay = 43829;  // 31 December 2099
constexpr std::int64_t kSecondsPerDay = 86400;

// "%u%*c%u%*c%u": hours, minutes and seconds, missing parts 0. False when
// they exceed 24, 60 and 60.
bool ReadClock(std::string_view text, std::int64_t& hours, std::int64_t& minutes, std::int64_t& seconds) {
  hours = minutes = seconds = 0;
  Scan(text, "%u%*c%u%*c%u", &hours, &minutes, &seconds);
  return hours >= 0 && hours <= 24 && minutes >= 0 && minutes <= 60 && seconds >= 0 && seconds <= 60;
}

}  // namespace

int Date(Call& call) {
  std::string text(call.argument);
  long days = 0;
  if (const int error = DateToDayNumber(text, days)) return error;
  call.result = std::to_string(days);
  return 0;
}

int MakeDate(Call& call) {
  const std::int64_t days = ScanNumber(call.argument, "%lu").value_or(0);
  if (days < 0 || days > kLastDay) return kInvalidParameter;
  int year = 0, month = 0, day = 0;
  if (const int error = DayNumberToDate(static_cast<long>(days), year, month, day)) return error;
  call.result = FormatShortDate(month, day, year);
  if (!call.result.empty() && call.result[0] == ' ') call.result[0] = '0';
  return 0;
}

// The packed date and time of a directory entry: date word in the high 16 bits.
int MakeAge(Call& call) {
  int month = 0, day = 0, year = 0;
  if (ParseDateFields(call.argument, month, day, year) < 3) return kInvalidDate;
  // Years count from 1980 here, also two-digit ones below 80.
  if (year > 1900) year -= 1900;
  if (year >= 80) year -= 80;
  const auto dateWord = static_cast<std::uint16_t>((std::int64_t{year} * 16 + month) * 32 + day);
  std::uint16_t timeWord = 0;
  if (const std::size_t comma = call.argument.find(','); comma != std::string_view::npos) {
    std::int64_t hours, minutes, seconds;
    if (!ReadClock(call.argument.substr(comma + 1), hours, minutes, seconds)) return kInvalidTime;
    timeWord = static_cast<std::uint16_t>((hours * 64 + minutes) * 32 + seconds / 2);
  }
  call.result = std::to_string(static_cast<std::uint32_t>(dateWord) << 16 | timeWord);
  return 0;
}

int Time(Call& call) {
  std::int64_t hours, minutes, seconds;
  if (!ReadClock(call.argument, hours, minutes, seconds)) return kInvalidTime;
  call.result = std::to_string(hours * 3600 + minutes * 60 + seconds);
  return 0;
}

int MakeTime(Call& call) {
  const std::int64_t total = ScanNumber(call.argument, "%lu").value_or(0);
  if (total < 0 || total >= kSecondsPerDay) return kInvalidParameter;
  const char separator = Country().timeSeparator;
  call.result = Format("%02lu%c%02lu%c%02lu", total / 3600, separator, total / 60 % 60, separator, total % 60);
  return 0;
}

int Timer(Call& call) {
  const std::int64_t timer = ScanNumber(call.argument).value_or(0);
  if (timer < 1 || timer > 3) return kInvalidParameter;
  call.result = FormatElapsedTime(static_cast<int>(timer - 1));
  return 0;
}

}  // namespace kesh::functions
