/*
 * Reads and writes whole files through plain descriptors, some of them under a lock. ReadHostFile
 * opens a path and lets ReadToEnd collect the bytes, with no lock taken. The shared calls go
 * through OpenLocked, whose descriptor already holds its flock; closing that descriptor gives the
 * lock back, so each call is one locked step. Failures show as an empty string or false, so a
 * reader cannot tell an unreadable file from an empty one.
 */
#include "os/host_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesh::os {

std::string ReadHostFile(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string contents = ReadToEnd(fd);
  ::close(fd);
  return contents;
}

std::string ReadToEnd(int fd) {
  // A regular file is read into a block of its size; /proc files report none.
  struct stat st {};
  const std::size_t expected = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  // The extra byte leaves room for the read that finds the end: a 5000-byte file gets 5001, the
  // first read can fill 5000 and the next returns 0 without doubling the buffer.
  std::string contents(std::max<std::size_t>(expected + 1, 4096), '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == contents.size()) contents.resize(contents.size() * 2);
    const ssize_t got = ::read(fd, contents.data() + used, contents.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  contents.resize(used);
  return contents;
}

namespace {

bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Opens the file with its lock held; -1 when it cannot be opened.
int OpenLocked(const std::string& hostPath, int flags, int lock) {
  const int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  while (::flock(fd, lock) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

}  // namespace

bool AppendSharedFile(const std::string& hostPath, std::string_view text) {
  const int fd = OpenLocked(hostPath, O_WRONLY | O_CREAT | O_APPEND, LOCK_EX);
  if (fd < 0) return false;
  const bool ok = WriteAllTo(fd, std::string(text) + "\n");
  ::close(fd);
  return ok;
}

std::string ReadSharedFile(const std::string& hostPath) {
  const int fd = OpenLocked(hostPath, O_RDONLY, LOCK_SH);
  if (fd < 0) return {};
  std::string contents = ReadToEnd(fd);
  ::close(fd);
  return contents;
}

bool ReplaceSharedFile(const std::string& hostPath, std::string_view contents) {
  const int fd = OpenLocked(hostPath, O_WRONLY | O_CREAT, LOCK_EX);
  if (fd < 0) return false;
  // The file is emptied only now that the lock is held. O_TRUNC at the open would wipe it while
  // another process still reads under its own lock.
  const bool ok = ::ftruncate(fd, 0) == 0 && WriteAllTo(fd, contents);
  ::close(fd);
  return ok;
}

}  // namespace kesh::os
