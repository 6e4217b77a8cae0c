// POPD: return to the directory pushed last; "POPD *" empties the stack.
#include <string>

#include "core/commands.h"
#include "core/messages.h"
#include "filecmds/files.h"
#include "lists/history.h"
#include "lists/lists.h"
#include "text/command_text.h"

namespace kesh {

int CmdPopd(int argc, char** argv) {
  StringList& stack = PushdStack();
  const std::string argument = NthArg(ArgumentText(argc, argv), 0);
  if (!argument.empty()) {
    if (argument != "*") return ShowUsage("[*]");
    ListClear(stack);
    return 0;
  }
  const std::vector<std::string_view> entries = ListEntries(stack);
  if (entries.empty()) return ReportError(kDirectoryStackEmpty);
  const std::string newest(entries.back());
  // The entry leaves the stack whether the change succeeds or not.
  DeleteEntry(stack, static_cast<std::size_t>(entries.back().data() - stack.Data()));
  return ChangeDirectory(newest, true, true);
}

}  // namespace kesh
