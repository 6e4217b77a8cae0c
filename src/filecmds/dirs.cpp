// DIRS: the directory stack, oldest first.
#include <string_view>
#include <vector>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "lists/history.h"
#include "lists/lists.h"

namespace kesh {

// Prints each entry of the stack filled by PUSHD on its own line, or reports an error and returns
// its result when the stack is empty.
int CmdDirs(int, char**) {
  const std::vector<std::string_view> entries = ListEntries(PushdStack());
  if (entries.empty()) return ReportError(kDirectoryStackEmpty);
  for (std::string_view entry : entries) Print("%s\n", entry);
  return 0;
}

}  // namespace kesh
