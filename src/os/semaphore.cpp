// Named semaphores: files beside the segments. A mutex is an exclusive flock
// on its file, so a holder that dies releases it. An event exists while its
// creator holds an exclusive flock on its file; posting writes a byte to a FIFO
// beside it and waiting polls that FIFO.
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "os/files.h"
#include "os/errors.h"
#include "os/shared_memory.h"
#include "os/shared_objects.h"

namespace kesh::os {
namespace {

using detail::CreationLock;
using detail::HostObjectPath;
using detail::LockFile;

std::string FifoPath(std::string_view name) { return HostObjectPath(name) + ".fifo"; }

std::int64_t MonotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Held by a living creator (the caller holds the creation lock).
bool HeldByCreator(int lockFd) {
  if (::flock(lockFd, LOCK_SH | LOCK_NB) != 0) return true;
  ::flock(lockFd, LOCK_UN);
  return false;
}

}  // namespace

// The mutex file exists only while the mutex is held: the holder removes it
// on release, and a waiter that then wins the lock of the removed file tries
// again with the file under the name.
int OpenMutex(std::string_view name, NamedMutex& out) {
  out = NamedMutex{-1, std::string(name)};
  return 0;
}

int LockMutex(NamedMutex& mutex) {
  if (mutex.fd >= 0) return 0;
  int error = 0;
  mutex.fd = detail::LockNamedFile(HostObjectPath(mutex.name), error);
  return mutex.fd >= 0 ? 0 : error;
}

void UnlockMutex(NamedMutex& mutex) {
  detail::UnlockNamedFile(mutex.fd, HostObjectPath(mutex.name));
  mutex.fd = -1;
}

void CloseMutex(NamedMutex& mutex) {
  UnlockMutex(mutex);
  mutex = NamedMutex{};
}

int CreateEvent(std::string_view name, NamedEvent& out) {
  CreationLock lock;
  if (!lock.Held()) return lock.Error();
  int error = 0;
  const int fd = detail::OpenPrivateFile(HostObjectPath(name), true, error);
  if (fd < 0) return error;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return kErrorAlreadyExists;
  }
  // A fresh FIFO: posts meant for an earlier creator are not carried over.
  const std::string fifo = FifoPath(name);
  ::unlink(fifo.c_str());
  if (::mkfifo(fifo.c_str(), 0600) != 0) {
    error = detail::ObjectError(errno);
    ::close(fd);
    return error;
  }
  const int fifoFd = MoveToPrivateHandle(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (fifoFd < 0 || !detail::PrivateToUser(fifoFd)) {
    if (fifoFd >= 0) ::close(fifoFd);
    ::unlink(fifo.c_str());
    ::close(fd);
    return kErrorAccessDenied;
  }
  out = NamedEvent{fd, fifoFd, std::string(name), true};
  return 0;
}

int OpenEvent(std::string_view name, NamedEvent& out) {
  CreationLock lock;
  if (!lock.Held()) return lock.Error();
  int error = 0;
  const int fd = detail::OpenPrivateFile(HostObjectPath(name), false, error);
  if (fd < 0) return kErrorSemNotFound;
  if (!HeldByCreator(fd)) {
    ::close(fd);
    return kErrorSemNotFound;
  }
  const int fifoFd = MoveToPrivateHandle(::open(FifoPath(name).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (fifoFd < 0 || !detail::PrivateToUser(fifoFd)) {
    if (fifoFd >= 0) ::close(fifoFd);
    ::close(fd);
    return kErrorSemNotFound;
  }
  out = NamedEvent{fd, fifoFd, std::string(name), false};
  return 0;
}

int PostEvent(NamedEvent& event) {
  if (event.fifoFd < 0) return kErrorInvalidHandle;
  const char signal = 1;
  ssize_t n;
  do n = ::write(event.fifoFd, &signal, 1);
  while (n < 0 && errno == EINTR);
  // A full FIFO already holds posts enough to wake every waiter.
  return n == 1 || errno == EAGAIN ? 0 : detail::ObjectError(errno);
}

int WaitEvent(NamedEvent& event, int timeoutMs) {
  if (event.fifoFd < 0) return kErrorInvalidHandle;
  const std::int64_t deadline = MonotonicMs() + timeoutMs;
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const std::int64_t left = deadline - MonotonicMs();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd p{event.fifoFd, POLLIN, 0};
    const int r = ::poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return detail::ObjectError(errno);
    if (r == 0) return kErrorTimeout;
    char drain[64];
    while (::read(event.fifoFd, drain, sizeof drain) > 0) {
    }
    return 0;
  }
}

void CloseEvent(NamedEvent& event) {
  if (event.lockFd >= 0) {
    CreationLock lock;
    if (event.creator) {
      ::unlink(FifoPath(event.name).c_str());
      ::unlink(HostObjectPath(event.name).c_str());
    }
    ::close(event.lockFd);
  }
  if (event.fifoFd >= 0) ::close(event.fifoFd);
  event = NamedEvent{};
}

bool EventExists(std::string_view name) {
  CreationLock lock;
  if (!lock.Held()) return false;
  int error = 0;
  const int fd = detail::OpenPrivateFile(HostObjectPath(name), false, error);
  if (fd < 0) return false;
  const bool held = HeldByCreator(fd);
  ::close(fd);
  return held;
}

}  // namespace kesh::os
