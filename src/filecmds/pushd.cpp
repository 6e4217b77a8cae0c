// PUSHD: remember the current directory on the directory stack, and change
// to the directory given (drive included).
#include <string>

#include "core/commands.h"
#include "filecmds/files.h"
#include "lists/history.h"
#include "text/command_text.h"

namespace kesh {

int CmdPushd(int argc, char** argv) {
  const std::optional<std::string> current = CurrentDirectoryOf('\0', false);
  if (!current) return 2;
  const std::string name = NthArg(ArgumentText(argc, argv), 0);
  if (!name.empty() && ChangeDirectory(name, true, true) != 0) return 2;
  AddToDirList(PushdStack(), *current);
  return 0;
}

}  // namespace kesh
