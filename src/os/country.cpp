#include "os/country.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kesh::os {
namespace {

void ApplyOverride(CountryInfo& info, std::string_view spec) {
  while (!spec.empty()) {
    const std::size_t end = spec.find(';');
    const std::string_view pair = spec.substr(0, end);
    spec = end == std::string_view::npos ? std::string_view() : spec.substr(end + 1);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
    if (key == "country")
      info.country = std::atoi(std::string(value).c_str());
    else if (key == "order")
      info.dateOrder = value == "dmy" ? 1 : value == "ymd" ? 2 : 0;
    else if (value.empty())
      continue;
    else if (key == "date")
      info.dateSeparator = value[0];
    else if (key == "time")
      info.timeSeparator = value[0];
    else if (key == "decimal")
      info.decimalSeparator = value[0];
    else if (key == "thousands")
      info.thousandsSeparator = value[0];
    else if (key == "clock")
      info.clock24 = value == "24";
  }
}

// The locale that names a category: LC_ALL, then the category's variable,
// then LANG.
std::string LocaleName(const char* category) {
  for (const char* var : {"LC_ALL", category, "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return {};
}

// The locale of one category, loaded without changing the process's own
// locale; none for C and POSIX (C.UTF-8 and its spellings included), whose
// settings are the defaults.
locale_t OpenLocale(const std::string& name, int mask) {
  if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) return nullptr;
  return ::newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr));
}

// One conversion of a time format and the character right after it.
struct Conversion {
  char letter;
  char next;
};

// The conversions of a format, composite ones ("%D", "%T", ...) spelled out
// and flags ("%-d", "%Ey") dropped.
std::vector<Conversion> Conversions(std::string_view format) {
  std::string plain;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      plain += format[i];
      continue;
    }
    std::size_t j = i + 1;
    while (j < format.size() && std::string_view("-_0^#EO").find(format[j]) != std::string_view::npos) ++j;
    if (j >= format.size()) break;
    switch (format[j]) {
      case 'D': plain += "%m/%d/%y"; break;
      case 'F': plain += "%Y-%m-%d"; break;
      case 'T': plain += "%H:%M:%S"; break;
      case 'R': plain += "%H:%M"; break;
      case 'r': plain += "%I:%M:%S %p"; break;
      default:
        plain += '%';
        plain += format[j];
        break;
    }
    i = j;
  }
  std::vector<Conversion> conversions;
  for (std::size_t i = 0; i + 1 < plain.size(); ++i) {
    if (plain[i] != '%') continue;
    conversions.push_back({plain[i + 1], i + 2 < plain.size() ? plain[i + 2] : '\0'});
    ++i;
  }
  return conversions;
}

// Only ASCII punctuation separates fields: a blank or a letter would not read back.
bool IsSeparator(char c) { return c > ' ' && c < 0x7F && std::ispunct(static_cast<unsigned char>(c)); }

// Position of the first conversion with one of letters, or npos.
std::size_t Find(const std::vector<Conversion>& conversions, std::string_view letters) {
  for (std::size_t i = 0; i < conversions.size(); ++i)
    if (letters.find(conversions[i].letter) != std::string_view::npos) return i;
  return std::string_view::npos;
}

}  // namespace

void ApplyTimeFormats(CountryInfo& info, std::string_view dateFormat, std::string_view timeFormat) {
  const std::vector<Conversion> date = Conversions(dateFormat);
  const std::size_t day = Find(date, "de"), month = Find(date, "mbBh"), year = Find(date, "yYCG");
  if (day != std::string_view::npos && month != std::string_view::npos && year != std::string_view::npos) {
    info.dateOrder = year < month && year < day ? 2 : day < month ? 1 : 0;
    const char next = date[std::min({day, month, year})].next;
    if (IsSeparator(next)) info.dateSeparator = next;
  }
  const std::vector<Conversion> time = Conversions(timeFormat);
  if (const std::size_t hour = Find(time, "HkIl"); hour != std::string_view::npos) {
    info.clock24 = time[hour].letter == 'H' || time[hour].letter == 'k';
    if (IsSeparator(time[hour].next)) info.timeSeparator = time[hour].next;
  }
}

int CountryCodeOfLocale(std::string_view localeName) {
  static constexpr std::pair<std::string_view, int> kCodes[] = {
      {"US", 1},   {"CA", 2},   {"RU", 7},   {"ZA", 27},  {"GR", 30},  {"NL", 31},  {"BE", 32},  {"FR", 33},
      {"ES", 34},  {"HU", 36},  {"IT", 39},  {"RO", 40},  {"CH", 41},  {"AT", 43},  {"GB", 44},  {"DK", 45},
      {"SE", 46},  {"NO", 47},  {"PL", 48},  {"DE", 49},  {"MX", 52},  {"AR", 54},  {"BR", 55},  {"AU", 61},
      {"NZ", 64},  {"JP", 81},  {"KR", 82},  {"CN", 86},  {"TR", 90},  {"IN", 91},  {"PT", 351}, {"IE", 353},
      {"IS", 354}, {"FI", 358}, {"CZ", 420}, {"SK", 421}, {"TW", 886}, {"IL", 972},
  };
  const std::size_t underscore = localeName.find('_');
  if (underscore == std::string_view::npos) return 0;
  std::string_view territory = localeName.substr(underscore + 1);
  territory = territory.substr(0, territory.find_first_of(".@"));
  for (const auto& [name, code] : kCodes)
    if (name == territory) return code;
  return 0;
}

CountryInfo ReadCountryInfo() {
  CountryInfo info;  // the C and POSIX locales give the United States settings
  // Only the numeric and time parts of a locale other than C are loaded.
  static const locale_t numeric = OpenLocale(LocaleName("LC_NUMERIC"), LC_NUMERIC_MASK);
  static const std::string timeName = LocaleName("LC_TIME");
  static const locale_t timeLocale = OpenLocale(timeName, LC_TIME_MASK);
  if (numeric) {
    if (const char* dp = ::nl_langinfo_l(RADIXCHAR, numeric); dp && *dp) info.decimalSeparator = *dp;
    if (const char* ts = ::nl_langinfo_l(THOUSEP, numeric); ts && *ts && static_cast<unsigned char>(*ts) < 0x80)
      info.thousandsSeparator = *ts;
  }
  if (timeLocale) {
    ApplyTimeFormats(info, ::nl_langinfo_l(D_FMT, timeLocale), ::nl_langinfo_l(T_FMT, timeLocale));
    if (const int code = CountryCodeOfLocale(timeName)) info.country = code;
  }
  if (const char* spec = std::getenv("KESH_COUNTRY")) ApplyOverride(info, spec);
  return info;
}

}  // namespace kesh::os
