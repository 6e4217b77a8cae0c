// FREE: the volume line and the space of each drive named (or the current one).
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/volume_line.h"
#include "os/volume.h"
#include "syscmds/drive_args.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {

int CmdFree(int argc, char** argv) {
  return ForEachDriveArgument(ArgumentText(argc, argv), [](const std::string& name) {
    Print("\n");
    if (int result = ShowVolumeLine(name)) return result;
    Print("\n");
    os::DiskSpace space;
    if (int error = os::ReadDiskSpace(UpperAscii(name[0]), space)) return ReportError(error, name);
    Print("%14Lu bytes total disk space\n%14Lu bytes used\n", space.totalBytes, space.totalBytes - space.freeBytes);
    Print("%14Lu bytes free\n", space.freeBytes);
    return 0;
  });
}

}  // namespace kesh
