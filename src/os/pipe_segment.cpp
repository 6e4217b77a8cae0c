/*
 * Sets up a named memory block through the ordinary shared memory first, and falls back to a
 * per-user POSIX object of 4096 bytes. The route that succeeded is kept in privateObject, which
 * closing follows because the two kinds are released differently. Creator and opener reach the
 * same fallback object only with the same user id and KESH_NAMESPACE.
 */
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/pipe.h"

namespace kesh::os {

namespace {

constexpr std::size_t kPrivateSize = 4096;

std::string PrivateName(std::string_view name) {
  std::string object = "/kesh-pipe." + std::to_string(::getuid());
  if (const char* ns = std::getenv("KESH_NAMESPACE")) object += std::string(".") + ns;
  object += '.';
  // A POSIX object name may hold no slash after the first: for user 1000 without a namespace,
  // \PIPE\a gives /kesh-pipe.1000._PIPE_a.
  for (char c : name) object += (c == '\\' || c == '/') ? '_' : c;
  return object;
}

int MapPrivate(std::string_view name, bool create, PipeSegment& out) {
  const std::string object = PrivateName(name);
  const int fd = ::shm_open(object.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0), 0600);
  if (fd < 0) return errno == EEXIST ? 183 : ErrorFromErrno(errno);
  struct stat st{};
  // An opener may meet an object made by another user, so one with a foreign owner or any group or
  // other permission bits is refused.
  if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 077) != 0 ||
      (create && ::ftruncate(fd, kPrivateSize) != 0)) {
    ::close(fd);
    return kErrorAccessDenied;
  }
  void* base = ::mmap(nullptr, kPrivateSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (base == MAP_FAILED) {
    ::close(fd);
    return kErrorNotEnoughMemory;
  }
  out.memory.base = static_cast<std::byte*>(base);
  out.memory.fd = fd;
  out.memory.name = object;
  out.privateObject = true;
  return 0;
}

}  // namespace

int CreatePipeSegment(std::string_view name, PipeSegment& out) {
  out = PipeSegment{};
  const int err = CreateSharedMemory(name, out.memory);
  // 183 means the name is taken; falling back then would create a second, separate block under the
  // same name.
  if (err == 0 || err == 183) return err;
  return MapPrivate(name, true, out);
}

int OpenPipeSegment(std::string_view name, PipeSegment& out) {
  out = PipeSegment{};
  if (OpenSharedMemory(name, out.memory) == 0) return 0;
  return MapPrivate(name, false, out) == 0 ? 0 : kErrorFileNotFound;
}

void ClosePipeSegment(PipeSegment& segment, bool creator) {
  if (!segment.privateObject) {
    CloseSharedMemory(segment.memory);
  } else if (segment.memory.base) {
    ::munmap(segment.memory.base, kPrivateSize);
    ::close(segment.memory.fd);
    // Unlinking removes only the name, so a process that still has the block mapped keeps its
    // memory.
    if (creator) ::shm_unlink(segment.memory.name.c_str());
  }
  segment = PipeSegment{};
}

}  // namespace kesh::os
