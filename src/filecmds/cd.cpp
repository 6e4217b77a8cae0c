// CD and CHDIR: show the current directory of a drive, or change the
// directory (the current drive stays).
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "filecmds/files.h"
#include "text/command_text.h"

namespace kesh {

int CmdCd(int argc, char** argv) {
  const std::string name = NthArg(ArgumentText(argc, argv), 0);
  if (name.empty() || (name.size() == 2 && name[1] == ':')) {
    const std::optional<std::string> current = CurrentDirectoryOf(name.empty() ? '\0' : name[0], false);
    if (!current) return 2;
    Print("%s\n", *current);
    return 0;
  }
  return ChangeDirectory(name, false, true);
}

}  // namespace kesh
