// CDD: change drive and directory at once.
#include <string>

#include "core/commands.h"
#include "core/messages.h"
#include "filecmds/files.h"
#include "text/command_text.h"

namespace kesh {

int CmdCdd(int argc, char** argv) {
  const std::string name = NthArg(ArgumentText(argc, argv), 0);
  if (name.empty()) return ShowUsage("~");
  return ChangeDirectory(name, true, true);
}

}  // namespace kesh
