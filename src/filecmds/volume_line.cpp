// The volume line: drive letter, label and serial number.
#include "filecmds/volume_line.h"

#include <string>

#include "core/format.h"
#include "core/messages.h"
#include "os/errors.h"
#include "os/volume.h"
#include "text/ascii.h"
#include "text/display_text.h"

namespace kesh {

int ShowVolumeLine(std::string_view name) {
  const bool hasDrive = name.size() >= 2 && name[1] == ':' && UpperAscii(name[0]) >= 'A' && UpperAscii(name[0]) <= 'Z';
  if (!hasDrive) return ReportError(os::kErrorInvalidDrive, name);
  const char drive = UpperAscii(name[0]);
  os::VolumeInfo info;
  if (const int error = os::ReadVolumeInfo(drive, info)) return ReportError(error, std::string(1, drive) + ":");
  // A label is outside text: it must not steer the terminal.
  const std::string label = info.label.empty() ? std::string("unlabeled") : TerminalSafe(info.label);
  Print(" Volume in drive %c is %-12s", drive, label);
  // The formatter's hexadecimal digits are upper case; the serial is shown in lower case.
  if (info.serial != 0)
    Print("   Serial number is %s", LowerCopy(Format("%04lx:%04lx", info.serial >> 16, info.serial & 0xFFFF)));
  return 0;
}

}  // namespace kesh
