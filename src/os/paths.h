// Drive letters, per-drive current directories and the mapping between shell
// names ("C:\dir\file") and host paths ("/dir/file").
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kesh::os {

// Drives come from KESH_DRIVES ("D=/srv/data;E=/media/usb"); C: is "/" unless
// KESH_DRIVES names it. Letters are upper case.
bool DriveExists(char drive);
// Reads KESH_DRIVES and the working directory again (done on first use).
void LoadDriveTable();
std::string DriveRoot(char drive);  // host directory of the drive
char CurrentDrive();
// Whether programs may be looked for in the current directory before PATH:
// it belongs to this user or to root and nobody else may write to it, so
// nothing planted in /tmp or a shared directory runs in place of a program.
bool CurrentDirectoryIsSafe();
int SetCurrentDrive(char drive);  // 0 or system error 15
// Current directory of a drive in shell form without the drive: "\" or "\dir\sub".
std::string CurrentDirectory(char drive);
// Changes the current directory of the drive named in path (or the current
// drive); does not change the current drive. 0 or a system error.
int SetCurrentDirectory(std::string_view path);

// Full shell name: drive, colon, backslash path, "." and ".." resolved.
// Components keep the case typed; see ResolveHostPath for the case on disk.
std::string FullName(std::string_view name);

// Host path for a shell name. Components that do not exist exactly are matched
// without regard to case; the result names the file as it is on disk.
std::string HostPath(std::string_view name);
// The same host path when something has that name, else nothing.
std::optional<std::string> ExistingHostPath(std::string_view name);
// The host path of name spelled exactly as typed, without any lookup ("" for
// a drive that does not exist): what to ask the system first.
std::string ExactHostPath(std::string_view name);
// ExistingHostPath found through the listing of the name's directory (read
// once a listing scope, the exact spelling preferred) instead of by asking
// for the exact spelling first: for a name in a directory that is listed
// anyway, where asking first would only add a call.
std::optional<std::string> ListedHostPath(std::string_view name);
// ExistingHostPath for a name whose exact spelling the system has just
// reported missing: only the case-insensitive lookup is left to do.
std::optional<std::string> CaseVariantHostPath(std::string_view name);
// The entry name (one component) of a host directory: its host path spelled
// as on disk, or nothing, and whether the directory exists at all. What
// ExistingHostPath gives for a name in that directory, without working out
// the directory again for each name.
struct EntryLookup {
  std::optional<std::string> path;
  bool directoryExists = false;
};
EntryLookup LookUpEntry(const std::string& hostDirectory, const std::string& name);
// The shell name of a host path (the drive with the longest matching root).
std::string ShellName(std::string_view hostPath);

// "FAT", "CDFS", "EXT4", ... for the drive.
std::string FileSystemName(char drive);
bool IsFatDrive(char drive);
// True for a directory that holds no stored files: /proc, /sys and /dev, and
// any directory on a kernel or pseudo file system (proc, sysfs, devpts,
// cgroup, debugfs, ...). Walks over a whole drive leave them out.
bool IsPseudoFileSystem(std::string_view directory);

}  // namespace kesh::os
