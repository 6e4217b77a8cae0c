// The environment of a child program.
#include "core/launch.h"
#include "lists/lists.h"
#include "os/path_env.h"
#include "os/platform_settings.h"

namespace kesh {

void ConvertInheritedPath() {
  const auto path = FindEnvVar("PATH");
  if (path && os::IsHostPathList(*path)) SetEnvVar("PATH", os::PathListToShell(*path));
}

std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env = EnvironmentStrings();
  // The platform's settings as this shell started with them, whatever its
  // environment holds now.
  std::erase_if(env, [](const std::string& entry) {
    return os::IsPlatformSettingName(std::string_view(entry).substr(0, entry.find('=')));
  });
  for (std::string& setting : os::PlatformSettingEntries()) env.push_back(std::move(setting));
  for (std::string& entry : env) {
    if (entry.size() > 5 && (entry[0] & ~0x20) == 'P' && (entry[1] & ~0x20) == 'A' && (entry[2] & ~0x20) == 'T' &&
        (entry[3] & ~0x20) == 'H' && entry[4] == '=') {
      // The same directories the shell's own search takes, in the host's form.
      entry = "PATH=" + os::PathListToHost(entry.substr(5));
    }
  }
  return env;
}

}  // namespace kesh
