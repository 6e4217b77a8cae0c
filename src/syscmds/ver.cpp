// VER: the shell's and the system's versions; /R adds the revision line.
#include <cstdint>
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/shell.h"
#include "text/command_text.h"

namespace kesh {

int CmdVer(int argc, char** argv) {
  std::string args = ArgumentText(argc, argv);
  std::uint32_t switches = 0;
  if (int result = ParseSwitches(args, "R", switches, false)) return result;
  const Shell& shell = TheShell();
  Print("\n%s   OS/2 Version is %s\n", shell.productVersion, shell.osVersionText);
  if (switches & 1U) Print("KESH/16 Revision %c (%u)   OS/2 Revision %c\n", 'A', 43U, shell.process.revision);
  return 0;
}

}  // namespace kesh
