#include "os/files.h"
#include "os/shared_objects.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/shared_memory.h"

namespace kesh::os::detail {
namespace {

constexpr std::string_view kObjectDirectory = "/dev/shm/";
constexpr std::string_view kSegmentPrefix = "\\SHAREMEM\\";

char ObjectNameChar(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') return c;
  if (c == '\\' || c == '/') return '!';
  return '_';
}

std::string UserPrefix() {
  std::string prefix = "kesh." + std::to_string(::geteuid());
  if (const char* ns = std::getenv("KESH_NAMESPACE"); ns && *ns) {
    prefix += '.';
    for (const char* p = ns; *p; ++p) prefix += (*p == '/' || *p == '\\') ? '_' : *p;
  }
  return prefix;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (ObjectNameChar(text[i]) != ObjectNameChar(prefix[i])) return false;
  return true;
}

}  // namespace

std::string HostObjectName(std::string_view name) {
  if (StartsWithNoCase(name, kSegmentPrefix)) name.remove_prefix(kSegmentPrefix.size());
  while (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.remove_prefix(1);
  std::string host = UserPrefix();
  host += '.';
  for (char c : name) host += ObjectNameChar(c);
  return host;
}

std::string HostObjectPath(std::string_view name) {
  return std::string(kObjectDirectory) + HostObjectName(name);
}

bool PrivateToUser(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

int ObjectError(int err) {
  switch (err) {
    case EEXIST: return kErrorAlreadyExists;
    case ENXIO: return kErrorFileNotFound;   // a FIFO nobody reads
    case ELOOP: return kErrorAccessDenied;   // a link planted under the name
    case ENOSPC: case ENOMEM: case EFBIG: case EDQUOT: return kErrorNotEnoughMemory;
    default: return ErrorFromErrno(err);
  }
}

int OpenPrivateFile(const std::string& path, bool create, int& error) {
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
  if (create) flags |= O_CREAT;
  const int fd = MoveToPrivateHandle(::open(path.c_str(), flags, 0600));
  if (fd < 0) {
    error = ObjectError(errno);
    return -1;
  }
  if (!PrivateToUser(fd)) {
    ::close(fd);
    error = kErrorAccessDenied;
    return -1;
  }
  error = 0;
  return fd;
}

int LockFile(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool SameObject(int fd, const std::string& path) {
  struct stat byFd {}, byName {};
  return ::fstat(fd, &byFd) == 0 && ::stat(path.c_str(), &byName) == 0 && byFd.st_dev == byName.st_dev &&
         byFd.st_ino == byName.st_ino;
}

int LockNamedFile(const std::string& path, int& error) {
  for (;;) {
    const int fd = OpenPrivateFile(path, true, error);
    if (fd < 0) return -1;
    if (LockFile(fd, LOCK_EX) != 0) {
      ::close(fd);
      error = kErrorAccessDenied;
      return -1;
    }
    if (SameObject(fd, path)) return fd;
    ::close(fd);   // removed by the holder before us: lock the file now under the name
  }
}

void UnlockNamedFile(int fd, const std::string& path) {
  if (fd < 0) return;
  ::unlink(path.c_str());
  ::close(fd);
}

CreationLock::CreationLock() : path_(std::string(kObjectDirectory) + UserPrefix() + ".lock") {
  fd_ = LockNamedFile(path_, error_);
}

CreationLock::~CreationLock() { UnlockNamedFile(fd_, path_); }

}  // namespace kesh::os::detail
