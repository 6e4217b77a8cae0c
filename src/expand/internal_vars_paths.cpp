// Internal variables of drives and the current directory. Names on FAT drives
// follow the display case rule (lower case unless UpperCase is on); names on
// other file systems are shown as stored.
#include <algorithm>
#include <cctype>

#include "config/options.h"
#include "core/messages.h"
#include "expand/internal_vars_impl.h"
#include "os/errors.h"
#include "os/paths.h"

namespace kesh::internal_vars {
namespace {

void ApplyCaseRule(char drive, std::string& name) {
  if (!os::IsFatDrive(drive)) return;
  const bool upper = Options().UpperCase != 0;
  std::transform(name.begin(), name.end(), name.begin(), [upper](unsigned char c) {
    return static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
  });
}

// The current directory of the current drive, with or without the drive.
Value Directory(bool withDrive, bool trailingSlash) {
  const char drive = os::CurrentDrive();
  std::string path = os::CurrentDirectory(drive);
  if (path.empty()) {
    ReportError(os::kErrorInvalidDrive, std::string(1, drive) + ":");
    return std::nullopt;
  }
  if (withDrive) path = std::string(1, drive) + ":" + path;
  if (trailingSlash && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  ApplyCaseRule(drive, path);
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
