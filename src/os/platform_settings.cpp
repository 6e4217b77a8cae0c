/*
 * Copies a fixed list of environment variables once and answers value lookups from that copy, so
 * later changes to the environment go unseen. The copy is built by the first call that needs a
 * value, which is why capturing has to come before anything alters the environment.
 */
#include "os/platform_settings.h"

#include <array>
#include <cstdlib>

#include "text/ascii.h"

namespace kesh::os {
namespace {

constexpr std::array<std::string_view, 9> kNames = {"KESH_NAMESPACE", "KESH_DRIVES",       "KESH_COUNTRY",
                                                    "KESH_CLOCK",     "KESH_REBOOT",       "KESH_LINEENDS",
                                                    "KESH_VOLUMES",   "KESH_REXX_LIBRARY", "KESH_PIPES"};

struct Captured {
  // A variable set to nothing still counts as set: it holds an empty string and is listed as
  // "KESH_PIPES=".
  std::array<std::optional<std::string>, kNames.size()> values;
  Captured() {
    for (std::size_t i = 0; i < kNames.size(); ++i)
      if (const char* value = std::getenv(std::string(kNames[i]).c_str())) values[i] = value;
  }
};

const Captured& Settings() {
  static const Captured captured;
  return captured;
}

}  // namespace

void CapturePlatformSettings() { Settings(); }

std::optional<std::string> PlatformSetting(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return Settings().values[i];
  // Unset and unlisted names both end as nothing; unlike IsPlatformSettingName, the match above is
  // case-sensitive.
  return std::nullopt;
}

bool IsPlatformSettingName(std::string_view name) {
  for (std::string_view known : kNames)
    if (EqualNoCase(name, known)) return true;
  return false;
}

std::vector<std::string> PlatformSettingEntries() {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (Settings().values[i]) entries.push_back(std::string(kNames[i]) + "=" + *Settings().values[i]);
  return entries;
}

}  // namespace kesh::os
