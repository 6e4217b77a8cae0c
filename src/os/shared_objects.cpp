#include "os/files.h"
#include "os/shared_objects.h"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/process_info.h"
#include "os/platform_settings.h"
#include "os/shared_memory.h"

namespace kesh::os::detail {
namespace {

constexpr std::string_view kSegmentPrefix = "\\SHAREMEM\\";

char ObjectNameChar(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') return c;
  if (c == '\\' || c == '/') return '!';
  return '_';
}

uid_t EffectiveUser() { return static_cast<uid_t>(EffectiveUserId()); }

std::string UserPrefix() {
  std::string prefix = "kesh." + std::to_string(EffectiveUser());
  if (const std::optional<std::string> ns = PlatformSetting("KESH_NAMESPACE"); ns && !ns->empty()) {
    prefix += '.';
    for (char c : *ns) prefix += (c == '/' || c == '\\') ? '_' : c;
  }
  return prefix;
}

// A directory nobody else can create names in: this user's, mode 0700, no link.
bool PrivateDirectory(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == EffectiveUser() &&
         (st.st_mode & 077) == 0;
}

// Where the user's objects live: $XDG_RUNTIME_DIR when it is such a
// directory, else /dev/shm/kesh.<uid>, made 0700 and checked. Another user may
// have taken that name first: then the next of a few fixed names, so every
// shell of the user still meets the same directory.
std::string FindObjectDirectory() {
  if (const std::optional<std::string> runtime = PlatformSetting("XDG_RUNTIME_DIR");
      runtime && !runtime->empty() && (*runtime)[0] == '/' && PrivateDirectory(*runtime))
    return *runtime + "/";
  const std::string base = "/dev/shm/kesh." + std::to_string(EffectiveUser());
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string dir = attempt == 0 ? base : base + "." + std::to_string(attempt);
    if (PrivateDirectory(dir)) return dir + "/";  // made by an earlier shell: the usual case
    ::mkdir(dir.c_str(), 0700);
    if (PrivateDirectory(dir)) return dir + "/";
  }
  return "/dev/null/";  // nowhere: every object is refused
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

const std::string& ObjectDirectory() {
  // Never destroyed: clean-up that runs at exit (after static destructors
  // may have run) still names objects in it.
  static const std::string& directory = *new std::string(FindObjectDirectory());
  return directory;
}

std::string HostObjectPath(std::string_view name) { return ObjectDirectory() + HostObjectName(name); }

bool PrivateToUser(const struct stat& st) { return st.st_uid == EffectiveUser() && (st.st_mode & 077) == 0; }

bool PrivateToUser(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && PrivateToUser(st);
}

int ObjectError(int err) {
  switch (err) {
    case EEXIST: return kErrorAlreadyExists;
    case ENXIO: return kErrorFileNotFound;    // a FIFO nobody reads
    case ELOOP: return kErrorAccessDenied;    // a link planted under the name
    case ENOTDIR: return kErrorAccessDenied;  // no private directory to be had
    case ENOSPC:
    case ENOMEM:
    case EFBIG:
    case EDQUOT: return kErrorNotEnoughMemory;
    default: return ErrorFromErrno(err);
  }
}

int OpenPrivateFile(const std::string& path, bool create, int& error, struct stat* status) {
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
  if (create) flags |= O_CREAT;
  const int fd = MoveToPrivateHandle(::open(path.c_str(), flags, 0600));
  if (fd < 0) {
    error = ObjectError(errno);
    return -1;
  }
  struct stat own {};
  struct stat& st = status ? *status : own;
  if (::fstat(fd, &st) != 0 || !PrivateToUser(st)) {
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

bool SameObject(const struct stat& byFd, const std::string& path) {
  struct stat byName {};
  return ::stat(path.c_str(), &byName) == 0 && byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino;
}

bool SameObject(int fd, const std::string& path) {
  struct stat byFd {};
  return ::fstat(fd, &byFd) == 0 && SameObject(byFd, path);
}

int LockNamedFile(const std::string& path, int& error, struct stat* status) {
  for (;;) {
    struct stat own {};
    struct stat& st = status ? *status : own;
    const int fd = OpenPrivateFile(path, true, error, &st);
    if (fd < 0) return -1;
    if (LockFile(fd, LOCK_EX) != 0) {
      ::close(fd);
      error = kErrorAccessDenied;
      return -1;
    }
    // The identity of an open file never changes: only the name may have moved on.
    if (SameObject(st, path)) return fd;
    ::close(fd);  // removed by the holder before us: lock the file now under the name
  }
}

void UnlockNamedFile(int fd, const std::string& path) {
  if (fd < 0) return;
  ::unlink(path.c_str());
  ::close(fd);
}

namespace {

// The creation lock's file, kept open by this process between locks: taking
// the lock again is then one flock and one check of the name, not an open, a
// move above the redirection slots and a close each time.
struct CreationLockFile {
  int fd = -1;
  pid_t opener = 0;   // a forked copy shares the descriptor's lock: it opens its own
  std::string path;   // the namespace may change between locks (tests)
  struct stat st {};  // the file behind fd
};

// The creation lock this process holds, shared by nested CreationLocks.
struct HeldCreationLock {
  int depth = 0;
  pid_t holder = 0;  // a forked copy does not hold its parent's lock
};

CreationLockFile& LockFileOfProcess() {
  static CreationLockFile file;
  return file;
}

HeldCreationLock& ProcessCreationLock() {
  static HeldCreationLock lock;
  return lock;
}

// Locks the kept file when it is still the one under the name; otherwise
// (first use, a forked copy, another namespace, a file removed) opens the
// file again the way LockNamedFile does.
bool LockKeptFile(const std::string& path, pid_t self, int& error) {
  CreationLockFile& file = LockFileOfProcess();
  if (file.fd >= 0 && (file.opener != self || file.path != path)) {
    ::close(file.fd);  // a forked copy's close leaves the parent's lock alone
    file = CreationLockFile{};
  }
  if (file.fd >= 0) {
    if (LockFile(file.fd, LOCK_EX) == 0 && SameObject(file.st, path)) return true;
    ::close(file.fd);
    file = CreationLockFile{};
  }
  struct stat st {};
  const int fd = LockNamedFile(path, error, &st);
  if (fd < 0) return false;
  file = CreationLockFile{fd, self, path, st};
  return true;
}

}  // namespace

bool AcquireCreationLock(int& error) {
  HeldCreationLock& lock = ProcessCreationLock();
  const auto self = static_cast<pid_t>(OwnProcessId());
  if (lock.depth > 0 && lock.holder == self) {
    ++lock.depth;
    return true;
  }
  if (!LockKeptFile(ObjectDirectory() + UserPrefix() + ".lock", self, error)) return false;
  lock = HeldCreationLock{1, self};
  return true;
}

void ForgetCreationLockOfParent() {
  LockFileOfProcess() = CreationLockFile{};
  ProcessCreationLock() = HeldCreationLock{};
}

// The creation lock's file stays for the next shell: making and removing a
// file in /dev/shm costs more than the rest of taking the lock.
void ReleaseCreationLock() {
  HeldCreationLock& lock = ProcessCreationLock();
  if (lock.depth == 0 || --lock.depth > 0) return;
  ::flock(LockFileOfProcess().fd, LOCK_UN);
  lock = HeldCreationLock{};
}

CreationLock::CreationLock() { held_ = AcquireCreationLock(error_); }

CreationLock::~CreationLock() {
  if (held_) ReleaseCreationLock();
}

}  // namespace kesh::os::detail

namespace kesh::os {

SharedObjectsLock::SharedObjectsLock() {
  int error = 0;
  held_ = detail::AcquireCreationLock(error);
}

SharedObjectsLock::~SharedObjectsLock() {
  if (held_) detail::ReleaseCreationLock();
}

}  // namespace kesh::os
