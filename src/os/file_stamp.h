// What tells whether an open plain file still holds what it held: its
// identity, size and modification and change times.
#pragma once
#include <cstdint>

#include "os/files.h"

namespace kesh::os {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file open as h; false when it cannot be read. settled:
// the file's last change lies a second or more in the past (by the real
// clock), so any later change gives it another change time even where the
// file system keeps coarse times: a stamp taken then can be trusted to show it.
bool StampOf(Handle h, FileStamp& stamp, bool& settled);

}  // namespace kesh::os
