#include "os/country.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <string_view>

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
    if (key == "country") info.country = std::atoi(std::string(value).c_str());
    else if (key == "order") info.dateOrder = value == "dmy" ? 1 : value == "ymd" ? 2 : 0;
    else if (value.empty()) continue;
    else if (key == "date") info.dateSeparator = value[0];
    else if (key == "time") info.timeSeparator = value[0];
    else if (key == "decimal") info.decimalSeparator = value[0];
    else if (key == "thousands") info.thousandsSeparator = value[0];
    else if (key == "clock") info.clock24 = value == "24";
  }
}

// The locale that names LC_NUMERIC: LC_ALL, then LC_NUMERIC, then LANG.
std::string NumericLocaleName() {
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return {};
}

}  // namespace

CountryInfo ReadCountryInfo() {
  CountryInfo info;  // the C and POSIX locales give the United States settings
  // Only a locale other than C is loaded, and only its numeric part, without
  // changing the process's own locale.
  static const locale_t numeric = [] {
    const std::string name = NumericLocaleName();
    // C.UTF-8 and its spellings number as C does.
    if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) return static_cast<locale_t>(nullptr);
    return ::newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  }();
  if (numeric) {
    if (const char* dp = ::nl_langinfo_l(RADIXCHAR, numeric); dp && *dp) info.decimalSeparator = *dp;
    if (const char* ts = ::nl_langinfo_l(THOUSEP, numeric); ts && *ts && static_cast<unsigned char>(*ts) < 0x80)
      info.thousandsSeparator = *ts;
  }
  if (const char* spec = std::getenv("KESH_COUNTRY")) ApplyOverride(info, spec);
  return info;
}

}  // namespace kesh::os
