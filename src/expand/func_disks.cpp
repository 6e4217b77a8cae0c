// Variable functions on disks: @cdrom, @diskfree, @disktotal, @diskused,
// @fstype, @label, @ready, @remote and @removable. The drive is the first
// word's letter (one character, or a colon second), else the current drive.
#include "core/commands.h"
#include "core/messages.h"
#include "expand/functions.h"
#include "filecmds/files.h"
#include "os/directory.h"
#include "os/errors.h"
#include "os/paths.h"
#include "os/volume.h"
#include "text/ascii.h"

namespace kesh::functions {
namespace {

// Matched exactly, case included, against the name os::FileSystemName returns.
constexpr std::string_view kRemoteFileSystems[] = {"NFS", "NFS4", "CIFS", "SMB3", "SMBFS", "9P", "FUSE.SSHFS", "AFS"};

std::string FirstWord(std::string_view argument) { return NthArg(argument, 0); }

// "c" and "c:\dir" both give C, while "data" or an empty argument gives the current drive. A
// single character is not checked to be a letter.
char DriveOf(std::string_view argument) {
  const std::string word = FirstWord(argument);
  if (word.size() == 1 || (word.size() >= 2 && word[1] == ':')) return UpperAscii(word[0]);
  return os::CurrentDrive();
}

enum class SpaceKind { Free, Total, Used };

// Shared by the three size functions. A failed read is reported here with the drive as its text,
// and -1 is returned instead of the error number. The argument's second word sets the scaling of
// the result.
int Space(Call& call, SpaceKind kind) {
  const char drive = DriveOf(call.argument);
  os::DiskSpace space;
  if (const int error = os::ReadDiskSpace(drive, space)) {
    ReportError(error, std::string(1, drive) + ":");
    return -1;
  }
  const std::uint64_t value = kind == SpaceKind::Free    ? space.freeBytes
                              : kind == SpaceKind::Total ? space.totalBytes
                                                         : space.totalBytes - space.freeBytes;
  call.result = ScaledNumber(value, NthArg(call.argument, 1), false);
  return 0;
}

}  // namespace

// A drive that does not exist gives "0", not an error; the existence test runs first, so its file
// system is not asked for.
int CdRom(Call& call) {
  const char drive = DriveOf(call.argument);
  call.result = os::DriveExists(drive) && os::FileSystemName(drive) == "CDFS" ? "1" : "0";
  return 0;
}

int DiskFree(Call& call) { return Space(call, SpaceKind::Free); }
int DiskTotal(Call& call) { return Space(call, SpaceKind::Total); }
int DiskUsed(Call& call) { return Space(call, SpaceKind::Used); }

// Unlike Space, this returns the error number without reporting it.
int FsType(Call& call) {
  const char drive = DriveOf(call.argument);
  if (!os::DriveExists(drive)) return os::kErrorInvalidDrive;
  call.result = os::FileSystemName(drive);
  return 0;
}

int Label(Call& call) {
  const char drive = DriveOf(call.argument);
  os::VolumeInfo info;
  if (const int error = os::ReadVolumeInfo(drive, info)) {
    ReportError(error, std::string(1, drive) + ":");
    return 0;
  }
  // A volume with no label yields a fixed word, so a successful read does not leave the result
  // empty.
  call.result = info.label.empty() ? "unlabeled" : info.label;
  return 0;
}

int Ready(Call& call) {
  const char drive = DriveOf(call.argument);
  bool ready = false;
  // Ready means the drive's current directory can be found and read. The callback turns down every
  // name and the entries go unused, as only the return code counts.
  if (const auto current = CurrentDirectoryOf(drive, true)) {
    std::vector<os::DirectoryEntry> none;
    ready = os::ReadHostDirectory(
                *current, none, [](std::string_view) { return false; }, 0) == 0;
  }
  call.result = ready ? "1" : "0";
  return 0;
}

int Remote(Call& call) {
  const std::string word = FirstWord(call.argument);
  // A word starting with two backslashes counts as remote at once. DriveOf would find no colon in
  // it and test the current drive instead.
  bool remote = word.starts_with("\\\\");
  if (!remote) {
    const char drive = DriveOf(call.argument);
    if (os::DriveExists(drive)) {
      const std::string type = os::FileSystemName(drive);
      for (const std::string_view name : kRemoteFileSystems) remote = remote || type == name;
    }
  }
  call.result = remote ? "1" : "0";
  return 0;
}

// As in CdRom, a missing drive gives "0" and the second test is skipped.
int Removable(Call& call) {
  const char drive = DriveOf(call.argument);
  call.result = os::DriveExists(drive) && os::IsRemovableDrive(drive) ? "1" : "0";
  return 0;
}

}  // namespace kesh::functions
