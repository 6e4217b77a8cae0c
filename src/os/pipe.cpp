/*
 * Makes a pipe and moves an end that landed on descriptor 0 to 9 up to 10 or higher, so the
 * numbered slots stay free for redirections.
 */
#include "os/pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "os/errors.h"

namespace kesh::os {

namespace {

int MoveAboveSlots(int fd) {
  if (fd >= 10) return fd;
  // Takes the lowest free descriptor from 10 up, or gives -1; fd is closed either way.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return moved;
}

}  // namespace

int CreatePipe(Handle& readEnd, Handle& writeEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return ErrorFromErrno(errno);
  ::fcntl(fds[1], F_SETPIPE_SZ, kPipeBufferSize);
  readEnd = MoveAboveSlots(fds[0]);
  writeEnd = MoveAboveSlots(fds[1]);
  if (readEnd < 0 || writeEnd < 0) {
    const int err = ErrorFromErrno(errno);
    if (readEnd >= 0) ::close(readEnd);
    if (writeEnd >= 0) ::close(writeEnd);
    return err;
  }
  return 0;
}

}  // namespace kesh::os
