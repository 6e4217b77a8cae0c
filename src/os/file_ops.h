// Operations on named files and directories: delete, rename, create and
// remove directories, free space. Names are shell names; every call returns 0
// or a system error number.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace kesh::os {

struct DirectoryEntry;

// Deletes a file; a symbolic link is deleted itself, never what it points to.
// A read-only file is refused with access denied (5), as root ignores the bits.
// freed (when given) gets the space the deletion gave back: the file's
// allocated size when that was its last name, else 0.
int DeleteFile(std::string_view name, std::uint64_t* freed = nullptr);
// The same for an entry as a directory read with its status gave it (its name
// as on disk, in the host directory given): a plain file, no link, is
// deleted without another look at it.
int DeleteListedFile(const std::string& hostDirectory, const DirectoryEntry& listed, std::uint64_t* freed);
// Renames (moves within one file system) a file or directory. A target that
// exists is replaced only when replace is set and it is no directory; a
// read-only target is refused. Different file systems give 17.
int RenameEntry(std::string_view from, std::string_view to, bool replace);
int MakeDirectory(std::string_view name);
int RemoveDirectory(std::string_view name);
// Bytes free to this user on the file system holding name.
int FreeSpace(std::string_view name, std::uint64_t& bytes);
// True when both names lie on one file system (what exists of them is asked).
bool SameFileSystem(std::string_view a, std::string_view b);
// True when both names are one file (the same inode: hard links, or one name
// reached two ways).
bool SameFile(std::string_view a, std::string_view b);
// True when name now names another file than the open handle (it was replaced,
// as editors save by renaming a new file over the old); false while no file
// has the name.
bool NameReplaced(int handle, std::string_view name);
// What tells one state of an open file from another: the file (device and
// inode), its size and its modification time in nanoseconds.
struct FileVersion {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, modified = 0;
  bool operator==(const FileVersion&) const = default;
};
// Nothing when the handle cannot be asked.
std::optional<FileVersion> VersionOfHandle(int handle);
// What a copy needs to know of its target before it starts.
struct TargetState {
  bool exists = false;
  bool readOnly = false;   // a file without write permission (directories excluded)
  bool sameFile = false;   // the very file the source names
  bool inspected = false;  // set by InspectTarget: exists is known
};
TargetState InspectTarget(std::string_view source, std::string_view target);
// A symbolic link (not followed).
bool IsSymbolicLink(std::string_view name);

}  // namespace kesh::os
