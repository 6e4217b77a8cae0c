// Internal variables of drives and the current directory. The full-path
// operation applies the display case rule of file names.
#include "expand/internal_vars_impl.h"
#include "filecmds/files.h"
#include "os/paths.h"

namespace kesh::internal_vars {
namespace {

// The current directory of the current drive, with or without the drive.
Value Directory(bool withDrive, bool trailingSlash) {
  std::optional<std::string> path = MakeFullPath(std::string(1, os::CurrentDrive()) + ":", false);
  if (!path) return std::nullopt;  // reported for the drive
  if (trailingSlash && path->back() != '\\' && path->back() != '/' && path->back() != ':') *path += '\\';
  if (!withDrive) path->erase(0, 2);
  return path;
}

}  // namespace

Value WorkingDirectory() { return Directory(true, false); }
Value WorkingDirectorySlash() { return Directory(true, true); }
Value WorkingPath() { return Directory(false, false); }
Value WorkingPathSlash() { return Directory(false, true); }
Value CurrentDisk() { return std::string(1, os::CurrentDrive()); }

Value LastDisk() {
  for (char drive = 'Z'; drive >= 'C'; --drive)
    if (os::DriveExists(drive)) return std::string(1, drive);
  return std::string("B");
}

}  // namespace kesh::internal_vars
