// Reading dates, times and day counts, and the day-number arithmetic.
#include <array>
#include <charconv>

#include "core/messages.h"
#include "expand/dates.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr int kInvalidParameter = 87;

// A small reader with the scanf rules the date fields use: numbers skip
// leading white space, a one-character field skips white space and takes any
// one other character.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  bool Unsigned(long& value) {
    SkipBlanks();
    std::size_t end = pos_;
    while (end < text_.size() && IsDigit(text_[end])) ++end;
    if (end == pos_) return false;
    value = Clamp(text_.substr(pos_, end - pos_));
    pos_ = end;
    return true;
  }
  // "%d" / "%ld": an optional sign and digits.
  bool Signed(long& value) {
    SkipBlanks();
    bool negative = false;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
      negative = text_[pos_] == '-';
      ++pos_;
    }
    if (!Unsigned(value)) return false;
    if (negative) value = -value;
    return true;
  }
  bool AnyCharacter() {
    SkipBlanks();
    if (pos_ >= text_.size()) return false;
    ++pos_;
    return true;
  }
  // The next character after white space, or NUL at the end.
  char Peek() {
    SkipBlanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Skip() { ++pos_; }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }
  static long Clamp(std::string_view digits) {
    long value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ptr;
    return ec == std::errc() ? value : 0x7FFFFFFFL;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Digits only, optionally ended by a range delimiter: a plain count.
bool IsPlainCount(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i > 0 && (i == text.size() || text[i] == ',' || text[i] == '@' || text[i] == ']');
}

// A relative or plain count: read it and turn a leading digit into "+" so the
// range reader sees a relative value.
bool ReadCount(std::string& text, long& count) {
  if (text.empty()) return false;
  if (text[0] != '+' && text[0] != '-' && !IsPlainCount(text)) return false;
  count = 0;
  FieldReader(text).Signed(count);
  if (IsDigit(text[0])) text[0] = '+';
  return true;
}

}  // namespace

int ScanThreeNumbers(std::string_view text, std::array<long, 3>& fields) {
  FieldReader reader(text);
  fields = {0, 0, 0};
  int read = 0;
  while (read < 3) {
    if (read > 0 && !reader.AnyCharacter()) break;
    if (!reader.Unsigned(fields[static_cast<std::size_t>(read)])) break;
    ++read;
  }
  return read;
}

int ParseDateFields(std::string_view text, int& month, int& day, int& year) {
  std::array<long, 3> fields{};
  const int read = ScanThreeNumbers(text, fields);
  int* order[3] = {&month, &day, &year};
  if (Country().dateOrder == 1) {
    order[0] = &day;
    order[1] = &month;
  } else if (Country().dateOrder == 2) {
    order[0] = &year;
    order[1] = &month;
    order[2] = &day;
  }
  for (int i = 0; i < read; ++i) *order[i] = static_cast<int>(fields[static_cast<std::size_t>(i)]);
  return read;
}

int DateToDayNumber(std::string& text, long& days) {
  if (text.empty()) {
    const os::DateTime now = os::Now();
    days = DayNumberOf(now.year, now.month, now.day);
    return 0;
  }
  if (ReadCount(text, days)) return 0;
  int month = 0, day = 0, year = 0;
  if (ParseDateFields(text, month, day, year) < 3) return kInvalidDate;
  if (year < 80)
    year += 2000;
  else if (year < 100)
    year += 1900;
  // Month 0 and day 0 are refused too: they would silently name another date.
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1980 || year > 2080) return kInvalidDate;
  days = DayNumberOf(year, month, day);
  return 0;
}

int DayNumberToDate(long days, int& year, int& month, int& day) {
  if (days < 0 || days > kLastDayNumber) return kInvalidParameter;
  int y = 1980;
  for (int length = 366; days >= length; length = IsLeapYear(y) ? 366 : 365) {
    days -= length;
    ++y;
  }
  int m = 1;
  while (days >= DaysInMonth(y, m)) days -= DaysInMonth(y, m++);
  year = y - 1900;
  month = m;
  day = static_cast<int>(days) + 1;
  return 0;
}

int ParseTimeOfDay(std::string& text, int& hours, int& minutes) {
  if (text.empty() || !(IsDigit(text[0]) || text[0] == '+' || text[0] == '-')) return 2;
  long count = 0;
  if (ReadCount(text, count)) {
    hours = 0;
    minutes = static_cast<int>(count);
    return 0;
  }
  FieldReader reader(text);
  long h = 0, m = 0, ignored = 0;
  if (!reader.Unsigned(h) || !reader.AnyCharacter() || !reader.Unsigned(m)) return 2;
  const auto upperNext = [&reader] {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(reader.Peek())));
  };
  // Seconds may follow, after blanks or after one more separator; they are ignored.
  if (!reader.Unsigned(ignored) && upperNext() != '\0' && upperNext() != 'A' && upperNext() != 'P') {
    reader.Skip();
    reader.Unsigned(ignored);
  }
  const char marker = upperNext();
  if (marker == 'A' && h == 12)
    h = 0;
  else if (marker == 'P' && h < 12)
    h += 12;
  hours = static_cast<int>(h);
  minutes = static_cast<int>(m);
  return 0;
}

}  // namespace kesh
