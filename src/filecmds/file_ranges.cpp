// Date, time and size ranges of the file commands (/[d...], /[t...], /[s...]).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

#include "config/options.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "expand/expand.h"
#include "filecmds/files.h"
#include "os/clock.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// Reads the date, time and size ranges out of a command's text into a RangeFilter and tests
// directory entries against it. ParseRanges cuts out each range, ApplyRange expands it and picks
// the parser by its first letter, and that parser fills its own low and high fields. PassesRanges
// later holds an entry to all three. Dates are reckoned as day numbers, so that adding or
// subtracting days crosses months and years correctly, and are packed into 16 bits only at the
// end. Times of day are minutes since midnight.
long DaysFromCivil(int y, int m, int d) {
  // January and February count as the end of the year before, which puts the leap day last and
  // keeps the month lengths regular.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Day of a year that starts on 1 March: 1 March gives 0 and 1 April gives (153 + 2) / 5 = 31.
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days; subtracting 719468 makes 1 January 1970 day 0.
  return era * 146097 + doe - 719468;
}
// 3652 days after 1 January 1970; DayNumber counts from here, so day 0 is the first date the
// packed form can hold.
const long kDay1980 = DaysFromCivil(1980, 1, 1);

long DayNumber(int y, int m, int d) { return DaysFromCivil(y, m, d) - kDay1980; }

// The inverse of DaysFromCivil, by the same years starting in March.
void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Needs m already set: January and February belong to the next calendar year.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::uint16_t PackDay(long day) {
  // Seven bits of year reach from 1980 to 2107. Without the clamp, a day before 1980 would wrap to
  // a late date instead of the earliest one.
  day = std::clamp(day, 0L, DayNumber(2107, 12, 31));
  int y, m, d;
  CivilFromDays(day + kDay1980, y, m, d);
  // 15 March 2024 packs to 44 << 9 | 3 << 5 | 15 = 22639. The year sits in the top bits, so
  // comparing packed values compares dates.
  return static_cast<std::uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}

bool AllDigits(std::string_view s) {
  // An empty text is no number, so a lone "-" reaches the callers as text.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A value at the start of text up to one of stops: "-n", "+n", "n" (relative,
// with sign -1, +1, 0) or an absolute value (sign 2).
struct Value {
  int sign = 2;
  long number = 0;
  std::string text;
};
Value TakeValue(std::string_view& text, std::string_view stops) {
  Value v;
  // The stop character stays at the front of text, where the caller tests for it. With no stop
  // found, or an empty stops, everything is taken.
  const std::size_t end = std::min(text.find_first_of(stops), text.size());
  std::string_view s = text.substr(0, end);
  text.remove_prefix(end);
  if (!s.empty() && (s[0] == '-' || s[0] == '+') && AllDigits(s.substr(1))) {
    v.sign = s[0] == '-' ? -1 : 1;
    v.number = std::stol(std::string(s.substr(1)));
  } else if (AllDigits(s)) {
    v.sign = 0;
    v.number = std::stol(std::string(s));
  } else {
    v.text = std::string(s);
  }
  return v;
}

bool ParseDate(const std::string& text, long& day) {
  int m = 0, d = 0, y = 0;
  if (ParseDateFields(text, m, d, y) != 3) return false;
  // Two-digit years turn at 80: 79 is 2079 and 80 is 1980. Years from 100 to 1979 stay as they are
  // and fail the check below.
  if (y < 80)
    y += 2000;
  else if (y < 100)
    y += 1900;
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1980 || y > 2107) return false;
  day = DayNumber(y, m, d);
  return true;
}

// Gives minutes since midnight: 13:45 is 13 * 60 + 45 = 825.
bool ParseMinutes(std::string text, int& minutes) {
  int h = 0, m = 0;
  if (ParseTimeOfDay(text, h, m) != 0) return false;
  minutes = h * 60 + m;
  return true;
}

// Takes an optional leading letter off the text: A for last access, C for creation, W for last
// write, which is also the default. Stamp reads the same numbers.
std::uint16_t StampSelector(std::string_view& text) {
  if (text.empty()) return 0;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (c == 'A' || c == 'C' || c == 'W') {
    text.remove_prefix(1);
    return c == 'A' ? 1 : c == 'C' ? 2 : 0;
  }
  return 0;
}

int DateRange(std::string_view text, RangeFilter& f, const std::string& args) {
  f.dateStamp = StampSelector(text);
  const os::DateTime now = os::Now();
  const long today = DayNumber(now.year, now.month, now.day);
  long low = today, high = today;
  // Without times, the range covers the first and the last day in full.
  int lowTime = 0, highTime = 0xFFFF;
  // Alone, "-3" means from three days ago to today, "+2" or "2" means today and the next two days,
  // and a date means from that day to today.
  Value start = TakeValue(text, "@,");
  if (start.sign == -1)
    low = today - start.number;
  else if (start.sign >= 0 && start.sign <= 1)
    high = today + start.number;
  else if (!ParseDate(start.text, low))
    return ReportError(kInvalidDate, args);
  if (!text.empty() && text[0] == '@') {
    text.remove_prefix(1);
    const Value t = TakeValue(text, ",");
    int minutes = 0;
    // TakeValue has turned plain digits into a number, so an hour such as "@8" is made text again
    // for the parser.
    if (!ParseMinutes(t.text.empty() ? std::to_string(t.number) : t.text, minutes))
      return ReportError(kInvalidTime, args);
    // Packed like PackedTime, without seconds: 9:30 is 9 << 11 | 30 << 5 = 19392.
    lowTime = (minutes / 60) << 11 | (minutes % 60) << 5;
  }
  if (!text.empty() && text[0] == ',') {
    text.remove_prefix(1);
    // A relative end counts from the start and not from today: "-7,+3" runs from seven to four
    // days ago. With a minus sign the start becomes the upper end.
    const long base = low;
    Value end = TakeValue(text, "@");
    if (end.sign == -1) {
      high = base;
      low = base - end.number;
    } else if (end.sign >= 0 && end.sign <= 1) {
      high = base + end.number;
    } else {
      if (!ParseDate(end.text, high)) return ReportError(kInvalidDate, args);
      if (high < low) std::swap(high, low);
    }
    if (!text.empty() && text[0] == '@') {
      text.remove_prefix(1);
      int minutes = 0;
      if (!ParseMinutes(std::string(text), minutes)) return ReportError(kInvalidTime, args);
      // The 29 stands for 58 seconds in two-second steps, so the whole last minute is inside the
      // range.
      highTime = (minutes / 60) << 11 | (minutes % 60) << 5 | 29;
    }
  }
  f.dateLowDate = PackDay(low);
  f.dateHighDate = PackDay(high);
  f.dateLowTime = static_cast<std::uint16_t>(lowTime);
  f.dateHighTime = static_cast<std::uint16_t>(highTime);
  return 0;
}

int TimeRange(std::string_view text, RangeFilter& f, const std::string& args) {
  f.timeStamp = StampSelector(text);
  const os::DateTime now = os::Now();
  const int current = now.hour * 60 + now.minute;
  int low = current, high = current;
  Value start = TakeValue(text, ",");
  if (start.sign == -1)
    low = current - static_cast<int>(start.number);
  else if (start.sign >= 0 && start.sign <= 1)
    high = current + static_cast<int>(start.number);
  else if (!ParseMinutes(start.text, low))
    return ReportError(kInvalidTime, args);
  if (!text.empty() && text[0] == ',') {
    text.remove_prefix(1);
    const int base = low;
    Value end = TakeValue(text, "");
    if (end.sign == -1) {
      high = base;
      low = base - static_cast<int>(end.number);
    } else if (end.sign >= 0 && end.sign <= 1) {
      high = base + static_cast<int>(end.number);
    } else {
      if (!ParseMinutes(end.text, high)) return ReportError(kInvalidTime, args);
      // Two written times are put in ascending order: "22:00,6:00" means 6:00 to 22:00, not the
      // night between.
      if (high < low) std::swap(high, low);
    }
  }
  // A relative time may cross midnight. At 0:30, "-60" gives low = -30, which becomes 1410
  // (23:30), with high at 30. Low above high is how PassesRanges knows such a range.
  if (low < 0) low += 1440;
  if (high >= 1440) high -= 1440;
  f.timeLow = static_cast<std::uint16_t>(low);
  f.timeHigh = static_cast<std::uint16_t>(high);
  return 0;
}

bool SizeValue(std::string_view s, std::uint64_t& out) {
  std::uint64_t factor = 1;
  if (!s.empty()) {
    // The case of the letter matters: "10k" is 10000 bytes and "10K" is 10240.
    switch (s.back()) {
      case 'k': factor = 1000; break;
      case 'K': factor = 1024; break;
      case 'm': factor = 1000000; break;
      case 'M': factor = 1048576; break;
      default: break;
    }
    if (factor != 1) s.remove_suffix(1);
  }
  if (!AllDigits(s)) return false;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A size past what 64 bits hold is no size.
  if (error != std::errc() || end != s.data() + s.size() || value > UINT64_MAX / factor) return false;
  out = value * factor;
  return true;
}

int SizeRange(std::string_view text, RangeFilter& f, const std::string& args) {
  const std::size_t comma = text.find(',');
  // A single size is a lower bound with no upper limit.
  std::uint64_t low = 0, high = UINT64_MAX;
  if (!SizeValue(text.substr(0, comma), low)) return ReportError(kSyntaxError, args);
  if (comma != std::string_view::npos) {
    std::string_view end = text.substr(comma + 1);
    std::uint64_t n = 0;
    const char sign = end.empty() ? 0 : end[0];
    // A sign makes the second size relative to the first: "10K,+5K" is 10240 to 15360.
    if (sign == '-' || sign == '+') end.remove_prefix(1);
    if (!SizeValue(end, n)) return ReportError(kSyntaxError, args);
    if (sign == '-') {
      high = low;
      // The sizes are unsigned, so a subtraction below zero must stop at 0: "10K,-20K" is 0 to
      // 10240.
      low = low > n ? low - n : 0;
    } else if (sign == '+') {
      high = low + n;
    } else {
      high = n;
    }
  }
  f.sizeLow = low;
  f.sizeHigh = high;
  return 0;
}

std::int64_t Stamp(const os::DirectoryEntry& e, std::uint16_t selector) {
  return selector == 1 ? e.accessTime : selector == 2 ? e.createTime : e.writeTime;
}

}  // namespace

std::uint16_t PackedDate(std::int64_t seconds) {
  const os::DateTime t = os::LocalTime(seconds);
  // Goes through PackDay, so a stamp outside 1980 to 2107 counts as the nearest day in that span.
  return PackDay(DayNumber(t.year, t.month, t.day));
}

std::uint16_t PackedTime(std::int64_t seconds) {
  const os::DateTime t = os::LocalTime(seconds);
  // Seconds are stored in steps of two, which fits them into five bits.
  return static_cast<std::uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
}

// The stamp selectors are left out of the comparison, since they limit nothing by themselves.
// FFIND reads the status of its files only when this is true.
bool HasRanges(const RangeFilter& r) {
  const RangeFilter all;
  return r.dateLowTime != all.dateLowTime || r.dateLowDate != all.dateLowDate || r.dateHighTime != all.dateHighTime ||
         r.dateHighDate != all.dateHighDate || r.timeLow != all.timeLow || r.timeHigh != all.timeHigh ||
         r.sizeLow != all.sizeLow || r.sizeHigh != all.sizeHigh;
}

bool PassesRanges(const os::DirectoryEntry& e, const RangeFilter& f) {
  // With the date in the upper half, one comparison orders by date first and by time within the
  // same day.
  const std::uint32_t low = static_cast<std::uint32_t>(f.dateLowDate) << 16 | f.dateLowTime;
  const std::uint32_t high = static_cast<std::uint32_t>(f.dateHighDate) << 16 | f.dateHighTime;
  // Without a date range every stamp passes: no conversion needed.
  if (low != 0 || high != UINT32_MAX) {
    const std::int64_t ds = Stamp(e, f.dateStamp);
    const std::uint32_t when = static_cast<std::uint32_t>(PackedDate(ds)) << 16 | PackedTime(ds);
    if (when < low || when > high) return false;
  }
  if (f.timeLow != 0 || f.timeHigh != 0xFFFF) {
    const os::DateTime t = os::LocalTime(Stamp(e, f.timeStamp));
    const int minutes = t.hour * 60 + t.minute;
    // Low above high is a range across midnight: with 1410 and 30, both 23:45 (1425) and 0:15 (15)
    // pass, and noon does not.
    const bool inside = f.timeLow <= f.timeHigh ? (minutes >= f.timeLow && minutes <= f.timeHigh)
                                                : (minutes >= f.timeLow || minutes <= f.timeHigh);
    if (!inside) return false;
  }
  // Both size limits are inclusive.
  return e.size >= f.sizeLow && e.size <= f.sizeHigh;
}

namespace {

// One range's text (between "/[" and "]"), its variables expanded, into the
// filter: a date, time or size range by its first letter; anything else is
// passed over. 0, or the result of an error (args is the command's text for
// the error message).
int ApplyRange(std::string range, RangeFilter& filter, const std::string& args) {
  // Expansion comes before the letter is looked at, so a variable can supply the whole range, its
  // kind included.
  if (ExpandVariables(range, 0, 1022) != 0) return 2;
  if (range.empty()) return 0;
  const char kind = UpperAscii(range[0]);
  const std::string_view body = std::string_view(range).substr(1);
  if (kind == 'D') return DateRange(body, filter, args);
  if (kind == 'T') return TimeRange(body, filter, args);
  if (kind == 'S') return SizeRange(body, filter, args);
  return 0;
}

}  // namespace

int ParseRanges(std::string& text, RangeFilter& filter, bool leadingOnly) {
  filter = RangeFilter{};
  // A copy, because text shrinks as ranges are cut out while error messages should show the
  // command as typed.
  const std::string args = text;
  const char sw = Options().SwitchChar;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    const bool isRange = text[i] == sw && i + 1 < text.size() && text[i + 1] == '[';
    if (!isRange) {
      // EXCEPT asks for leading ranges only, so that those in the command it runs stay in place
      // for that command.
      if (leadingOnly) break;
      // Passes over a whole word, with blanks inside quotes as part of it. A range is therefore
      // seen only at the start of a word.
      bool quoted = false;
      while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
        if (text[i] == '"') quoted = !quoted;
        ++i;
      }
      continue;
    }
    const std::size_t close = text.find(']', i + 2);
    // Without a closing bracket the range runs to the end of the text.
    const std::size_t end = close == std::string::npos ? text.size() : close + 1;
    std::string range = text.substr(i + 2, (close == std::string::npos ? text.size() : close) - i - 2);
    std::size_t eraseEnd = end;
    while (eraseEnd < text.size() && (text[eraseEnd] == ' ' || text[eraseEnd] == '\t')) ++eraseEnd;
    // The blanks after the range go with it: "a /[s1] b" becomes "a b". The index stays, since the
    // next word now begins there.
    text.erase(i, eraseEnd - i);
    // Ranges of different kinds add up in the filter, while a second one of the same kind replaces
    // the first.
    if (const int rc = ApplyRange(std::move(range), filter, args); rc != 0) return rc;
  }
  return 0;
}

}  // namespace kesh
