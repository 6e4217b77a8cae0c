// Each argument of a command made a full name, for the commands that work on
// the directories they are given one after the other.
#include <string>

#include "core/commands.h"
#include "filecmds/files.h"

namespace kesh {

int ForEachFullName(std::string_view text, const std::function<int(const std::string&)>& action) {
  int result = 0;
  for (int i = 0;; ++i) {
    const std::string name = NthArg(text, i);
    if (name.empty()) break;
    std::optional<std::string> full = MakeFullPath(name, false);
    if (!full) {
      result = 2;
      continue;
    }
    TrimTrailingSeparators(*full);
    if (const int rc = action(*full); rc != 0) result = rc;
  }
  return result;
}

}  // namespace kesh
