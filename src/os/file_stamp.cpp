/*
 * Takes a regular file's identity, size and times from one fstat and judges their age against the
 * clock; other kinds of file fail.
 */
#include "os/file_stamp.h"

#include <sys/stat.h>
#include <time.h>

namespace kesh::os {
namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec; }

}  // namespace

bool StampOf(Handle h, FileStamp& stamp, bool& settled) {
  settled = false;
  struct stat st {};
  if (::fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp = FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // A change at 10.4 s looked at by 11.3 s is 0.9 s old and unsettled; from 11.4 s on it is
  // settled. A change time in the future is unsettled too.
  settled = Nanoseconds(now) - stamp.changedNs >= kNsPerSecond;
  return true;
}

}  // namespace kesh::os
