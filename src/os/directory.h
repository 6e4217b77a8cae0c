// Directory listings with the shell's file attributes. Read-only comes from
// the permission bits, hidden, system and archive from the extended attribute
// "user.kesh.attrib"; a name beginning with "." is hidden too.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os/clock.h"

namespace kesh::os {

enum FileAttribute : std::uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

struct DirectoryEntry {
  std::string name;            // as it is on disk
  std::uint64_t size = 0;      // 0 for directories
  std::int64_t writeTime = 0;  // seconds since the epoch
  std::int64_t accessTime = 0;
  std::int64_t createTime = 0;  // the birth time, else the status-change time
  std::uint8_t attributes = 0;
  bool link = false;         // a symbolic link (size, times and kind are its target's)
  bool dangling = false;     // a link whose target is missing (then its own status)
  std::uint64_t eaSize = 0;  // size of the other user.* extended attributes
  // From the status (0 without it): the space allocated and the number of
  // names the file has.
  std::uint64_t allocated = 0;
  std::uint32_t links = 0;
  // The attribute read found no user.* extended attribute at all (so a copy
  // has none to carry); false when not read.
  bool noUserAttributes = false;
};

// What a directory read fills in beyond the name and the directory bit: the
// status (size, times, read-only), the attribute extended attribute (hidden,
// system, archive) and the size of the other extended attributes. A listing
// that needs less costs fewer system calls per entry.
enum EntryFields : unsigned {
  kFieldStatus = 0x1,
  kFieldAttributes = 0x2,
  kFieldEaSize = 0x4,
  kFieldsAll = 0x7,
  // Not a field: entries the directory itself reports as something other than
  // a directory are left out before any status call (walks that want only
  // subdirectories).
  kFieldDirectoriesOnly = 0x8,
};

// Every entry of a directory (a shell name), "." and ".." included, in the
// order the system gives them; with keep, only the names it accepts (the
// others cost no status call). 0 or a system error.
int ReadHostDirectory(std::string_view directory, std::vector<DirectoryEntry>& out,
                      const std::function<bool(std::string_view)>& keep = {}, unsigned fields = kFieldsAll);
// One entry by name (a shell name; the case on disk is found). 0 or a system error.
int ReadEntry(std::string_view name, DirectoryEntry& out);
// Does the file at a host path carry the hidden attribute (EXCEPT sets it)?
// Names beginning with "." are not asked about here.
bool HasHiddenAttribute(const std::string& hostPath);
// Sets hidden, system and archive of a file (read-only through the permissions).
int WriteAttributes(std::string_view name, std::uint8_t attributes);
// The same on an open file (hidden, system, archive and read-only).
int WriteHandleAttributes(int handle, std::uint8_t attributes);
// Local date and time of a time stamp.
DateTime LocalTime(std::int64_t seconds);

}  // namespace kesh::os
