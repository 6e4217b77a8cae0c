// Positioned reads, sizes and unnamed temporary files, for the viewer's
// sliding window and the spool of piped input.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/files.h"

namespace kesh::os {

// Loops because pread may return fewer bytes than asked; each pass goes on at offset + got. On an
// error or a signal got still counts the bytes already placed in buffer, so the return value has
// to be looked at before the count.
int ReadAt(Handle h, std::int64_t offset, void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  auto* out = static_cast<char*>(buffer);
  while (got < size) {
    const ssize_t n = ::pread(h, out + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) return kErrorInterrupted;
    if (n < 0) return ErrorFromErrno(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int HandleSize(Handle h, std::int64_t& size) {
  struct stat st {};
  if (::fstat(h, &st) != 0) return ErrorFromErrno(errno);
  size = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
  return 0;
}

int CreateUnnamedFile(Handle& out) {
  int fd = ::memfd_create("kesh-spool", MFD_CLOEXEC);
  if (fd < 0) {
    const char* dir = ::getenv("TMPDIR");
    // O_TMPFILE takes a directory rather than a file name and makes a file with no entry in it. An
    // empty TMPDIR counts as unset.
    fd = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  }
  if (fd < 0) return ErrorFromErrno(errno);
  out = MoveToPrivateHandle(fd);
  return 0;
}

}  // namespace kesh::os
