// Named segments: files under the shared-memory directory, 0600, mapped at
// their largest size. Every holder keeps a shared flock; the one that finds
// itself alone when closing (the exclusive lock succeeds) removes the name, and
// an opener that finds an object nobody holds treats it as gone. Opening,
// creating and the last close all run under the per-user creation lock.
#include "os/files.h"
#include "os/shared_memory.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/process_info.h"
#include "os/shared_objects.h"
#include "os/shell_fork.h"

namespace kesh::os {
namespace {

using detail::CreationLock;
using detail::HostObjectPath;
using detail::LockFile;
using detail::SameObject;

// The logical size and a mark live in a page after the data.
constexpr std::size_t kHeaderPage = 4096;
constexpr std::size_t kFileSize = kSegmentMapSize + kHeaderPage;
constexpr std::uint32_t kSegmentMark = 0x4B534547;  // "KSEG"

struct SegmentHeader {
  std::uint32_t mark;
  std::uint32_t size;
  std::uint32_t sequence;  // odd while a change is under way (for readers without the lock)
};

SegmentHeader& HeaderOf(std::byte* base) { return *reinterpret_cast<SegmentHeader*>(base + kSegmentMapSize); }

// Nobody holds the object behind fd (this descriptor holds no lock yet).
bool Unheld(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  ::flock(fd, LOCK_UN);
  return true;
}

// Removes an object nobody holds; the caller holds the creation lock.
void RemoveIfSame(int fd, const std::string& path) {
  if (SameObject(fd, path)) ::unlink(path.c_str());
}

// The object behind the name is still the one this segment holds.
bool StillNamed(const SharedMemory& segment, const std::string& path) {
  struct stat byName {};
  return ::stat(path.c_str(), &byName) == 0 && byName.st_dev == segment.device && byName.st_ino == segment.inode;
}

int MapHeld(int fd, const struct stat& st, std::string_view name, SharedMemory& out) {
  void* map = ::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    const int error = detail::ObjectError(errno);
    ::close(fd);
    return error;
  }
  out.base = static_cast<std::byte*>(map);
  detail::GuardMapping(out.base, kFileSize);
  out.fd = fd;
  out.name = std::string(name);
  out.holder = static_cast<pid_t>(OwnProcessId());
  out.device = st.st_dev;
  out.inode = st.st_ino;
  return 0;
}

// Takes a holder's lock on the object open as fd: 0, 2 when nobody held it
// (it is removed), 5 when it is no segment of ours.
int HoldOpened(int fd, const struct stat& st, std::string_view name, const std::string& path, SharedMemory& out) {
  if (Unheld(fd)) {
    RemoveIfSame(fd, path);
    ::close(fd);
    return kErrorFileNotFound;
  }
  if (static_cast<std::size_t>(st.st_size) != kFileSize || LockFile(fd, LOCK_SH) != 0 || !SameObject(st, path)) {
    ::close(fd);
    return kErrorAccessDenied;
  }
  if (int e = MapHeld(fd, st, name, out)) return e;
  if (HeaderOf(out.base).mark != kSegmentMark) {
    CloseSharedMemory(out);
    return kErrorAccessDenied;
  }
  return 0;
}

// Opens the object under path and takes a holder's lock: 0, 2 when there is
// none (or only a dead one, which is removed), 5 when it is not ours.
int OpenHeld(std::string_view name, const std::string& path, SharedMemory& out) {
  int error = 0;
  struct stat st {};
  const int fd = detail::OpenPrivateFile(path, false, error, &st);
  if (fd < 0) return error;
  return HoldOpened(fd, st, name, path, out);
}

// Makes the object just created as fd (st its status) a segment of logical
// size size, held and mapped; the name goes again if that fails.
int MakeSegment(int fd, const struct stat& st, std::string_view name, const std::string& path, SharedMemory& out,
                std::size_t size) {
  // The mode is 0600 unless the umask took bits away: then it is set.
  if (((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) ||
      ::ftruncate(fd, static_cast<off_t>(kFileSize)) != 0 || LockFile(fd, LOCK_SH) != 0) {
    const int error = detail::ObjectError(errno);
    ::unlink(path.c_str());
    ::close(fd);
    return error;
  }
  if (int e = MapHeld(fd, st, name, out)) {
    ::unlink(path.c_str());
    return e;
  }
  SegmentHeader& header = HeaderOf(out.base);
  header.size = static_cast<std::uint32_t>(size);
  header.mark = kSegmentMark;
  return 0;
}

}  // namespace

bool detail::UnheldSegment(int fd, const struct stat& st) {
  SegmentHeader header{};
  return static_cast<std::size_t>(st.st_size) == kFileSize &&
         ::pread(fd, &header, sizeof header, kSegmentMapSize) == static_cast<ssize_t>(sizeof header) &&
         header.mark == kSegmentMark && Unheld(fd);
}

int OpenSharedMemory(std::string_view name, SharedMemory& out) {
  CreationLock lock;
  if (!lock.Held()) return lock.Error();
  return OpenHeld(name, HostObjectPath(name), out);
}

int CreateSharedMemory(std::string_view name, SharedMemory& out, std::size_t size) {
  if (size > kSegmentMapSize) return kErrorNotEnoughMemory;
  CreationLock lock;
  if (!lock.Held()) return lock.Error();
  const std::string path = HostObjectPath(name);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = MoveToPrivateHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd < 0 && errno == EEXIST) {
      int error = 0;
      const int existing = detail::OpenPrivateFile(path, false, error);
      if (existing < 0) {
        if (error == kErrorFileNotFound) continue;
        return error;
      }
      const bool dead = Unheld(existing);
      if (dead) RemoveIfSame(existing, path);
      ::close(existing);
      if (dead) continue;
      return kErrorAlreadyExists;
    }
    if (fd < 0) return detail::ObjectError(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int error = detail::ObjectError(errno);
      ::unlink(path.c_str());
      ::close(fd);
      return error;
    }
    return MakeSegment(fd, st, name, path, out, size);
  }
  return kErrorAlreadyExists;
}

int OpenOrCreateSharedMemory(std::string_view name, SharedMemory& out, std::size_t size, bool& created) {
  created = false;
  if (size > kSegmentMapSize) return kErrorNotEnoughMemory;
  CreationLock lock;
  if (!lock.Held()) return lock.Error();
  const std::string path = HostObjectPath(name);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // One open either way: what it found tells the status.
    const int fd = MoveToPrivateHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd < 0) return detail::ObjectError(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !detail::PrivateToUser(st)) {
      ::close(fd);
      return kErrorAccessDenied;
    }
    // Empty: made just now, or left so by a creator that died before
    // sizing it (both under the creation lock): nobody holds it.
    if (st.st_size == 0) {
      const int error = MakeSegment(fd, st, name, path, out, size);
      created = error == 0;
      return error;
    }
    if (const int error = HoldOpened(fd, st, name, path, out); error != kErrorFileNotFound) return error;
    // A dead holder's object was removed: made afresh on the next turn.
  }
  return kErrorNotEnoughMemory;
}

int CreateUnnamedSharedMemory(SharedMemory& out) {
  void* map = ::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return kErrorNotEnoughMemory;
  out = SharedMemory{};
  out.base = static_cast<std::byte*>(map);
  out.holder = static_cast<pid_t>(OwnProcessId());
  HeaderOf(out.base).size = static_cast<std::uint32_t>(kSegmentMapSize);
  HeaderOf(out.base).mark = kSegmentMark;
  return 0;
}

void CloseSharedMemory(SharedMemory& segment, bool processEnding) {
  if (!segment.IsOpen()) return;
  if (segment.fd < 0) {  // unnamed: nothing but the mapping
    if (!processEnding) ::munmap(segment.base, kFileSize);
    segment = SharedMemory{};
    return;
  }
  if (!processEnding) {
    detail::UnguardMapping(segment.base);
    ::munmap(segment.base, kFileSize);
  }
  // A forked copy shares the holder's lock: closing its descriptor must not
  // count as the holder's last close.
  bool removed = false;
  if (segment.holder == OwnProcessId()) {
    CreationLock lock;
    if (const std::string path = HostObjectPath(segment.name);
        ::flock(segment.fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(segment, path))
      removed = ::unlink(path.c_str()) == 0;
  }
  // The last holder of a removed object may leave its descriptor to the end
  // of the process: nobody can open the object any more. A hold on an object
  // others still hold is let go now, so that their last close finds itself
  // alone.
  if (!removed || !processEnding) ::close(segment.fd);
  segment = SharedMemory{};
}

void TakeOverSharedMemory(SharedMemory& segment) {
  if (segment.IsOpen()) segment.holder = OwnProcessId();
}

int HoldInheritedSharedMemory(SharedMemory& segment) {
  if (!segment.IsOpen() || segment.fd < 0) return kErrorInvalidHandle;
  const std::string path = "/proc/self/fd/" + std::to_string(segment.fd);
  const int fd = MoveToPrivateHandle(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (fd < 0) return detail::ObjectError(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_dev != segment.device || st.st_ino != segment.inode ||
      LockFile(fd, LOCK_SH) != 0) {
    ::close(fd);
    return kErrorAccessDenied;
  }
  // The parent's descriptor goes with the others the copy does not keep.
  KeepInForkedCopy(fd);
  segment.fd = fd;
  segment.holder = OwnProcessId();
  return 0;
}

void DropSharedMemoryName(const SharedMemory& segment) {
  if (!segment.IsOpen()) return;
  CreationLock lock;
  RemoveIfSame(segment.fd, HostObjectPath(segment.name));
}

bool SharedMemoryExists(std::string_view name) {
  CreationLock lock;
  if (!lock.Held()) return false;
  const std::string path = HostObjectPath(name);
  int error = 0;
  const int fd = detail::OpenPrivateFile(path, false, error);
  if (fd < 0) return false;
  const bool dead = Unheld(fd);
  if (dead) RemoveIfSame(fd, path);
  ::close(fd);
  return !dead;
}

std::size_t SegmentSize(const SharedMemory& segment) {
  if (!segment.IsOpen()) return 0;
  const std::uint32_t size = std::atomic_ref<std::uint32_t>(HeaderOf(segment.base).size).load();
  return size > kSegmentMapSize ? kSegmentMapSize : size;
}

int ResizeSharedMemory(SharedMemory& segment, std::size_t size) {
  if (!segment.IsOpen() || size > kSegmentMapSize) return kErrorNotEnoughMemory;
  std::atomic_ref<std::uint32_t>(HeaderOf(segment.base).size).store(static_cast<std::uint32_t>(size));
  return 0;
}

std::uint32_t* SegmentSizeWord(SharedMemory& segment) {
  return segment.IsOpen() ? &HeaderOf(segment.base).size : nullptr;
}

std::uint32_t* SegmentSequenceWord(SharedMemory& segment) {
  return segment.IsOpen() ? &HeaderOf(segment.base).sequence : nullptr;
}

std::string SharedObjectName(std::string_view name) { return detail::HostObjectName(name); }

std::string SharedObjectDirectory() { return detail::ObjectDirectory(); }

}  // namespace kesh::os
