// VOL: the volume line of each drive named (or the current drive).
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "filecmds/volume_line.h"
#include "syscmds/drive_args.h"
#include "text/command_text.h"

namespace kesh {

int CmdVol(int argc, char** argv) {
  return ForEachDriveArgument(ArgumentText(argc, argv), [](const std::string& name) {
    const int result = ShowVolumeLine(name);
    if (result == 0) Print("\n");
    return result;
  });
}

}  // namespace kesh
