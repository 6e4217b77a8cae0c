// Internal variables of the clock; each reads the clock once.
#include "expand/dates.h"
#include "expand/internal_vars_impl.h"

namespace kesh::internal_vars {
namespace {

// Only one leading blank is replaced, so " 7:05" becomes "07:05"; text starting with any other
// character, and empty text, passes through unchanged.
std::string ZeroPadded(std::string text) {
  if (!text.empty() && text.front() == ' ') text.front() = '0';
  return text;
}

Value Number(int n) { return std::to_string(n); }

}  // namespace

Value Date() {
  // Month, day and year come from a single reading, so a change of date cannot mix two days.
  const os::DateTime now = os::Now();
  return ZeroPadded(FormatShortDate(now.month, now.day, now.year));
}

Value Day() { return Number(os::Now().day); }

Value DayOfWeek() {
  const std::string longDate = FormatLongDate(os::Now());
  // The weekday is the long date up to its first blank; without a blank the whole text is
  // returned.
  return longDate.substr(0, longDate.find(' '));
}

Value DayOfYearValue() {
  const os::DateTime now = os::Now();
  return Number(DayOfYear(now.year, now.month, now.day));
}

Value Hour() { return Number(os::Now().hour); }
Value Minute() { return Number(os::Now().minute); }
Value Month() { return Number(os::Now().month); }
Value Second() { return Number(os::Now().second); }
Value Time() { return ZeroPadded(FormatClockTime(os::Now(), true)); }
Value Year() { return Number(os::Now().year); }

}  // namespace kesh::internal_vars
