// The settings of this layer that come from the environment (the namespace of
// the shared objects, the drives, the country, the clock and reboot doubles,
// ...): taken once, when the process starts, and handed to every child
// whatever the shell's own environment holds by then, so that "unset *" or a
// SET cannot move a child shell onto other lists or another clock.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kesh::os {

// Takes the settings from the process environment (done at the first call of
// any of these; the shell calls it first thing).
void CapturePlatformSettings();
// The value a setting had when the process started, or nothing.
std::optional<std::string> PlatformSetting(std::string_view name);
// Is name (without regard to case) one of these settings?
bool IsPlatformSettingName(std::string_view name);
// "NAME=value" for every setting that was set.
std::vector<std::string> PlatformSettingEntries();

}  // namespace kesh::os
