// Temporary files renamed over their targets, and directory locks.
#include "os/replace_file.h"
#include "os/process_info.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "os/errors.h"
#include "os/paths.h"

namespace kesh::os {
namespace {

constexpr std::string_view kTempPrefix = ".~kesh.";
constexpr std::string_view kTempSuffix = ".tmp";

// Copies on helper threads make and commit temporaries side by side.
std::mutex pendingLock;

std::vector<std::string>& Pending() {
  static std::vector<std::string> pending;
  return pending;
}

// Lists a named temporary once it exists, so that RemovePendingTemporaries can still unlink it
// when the process ends without running destructors.
void Remember(const std::string& path) {
  const std::lock_guard<std::mutex> hold(pendingLock);
  Pending().push_back(path);
}

void Forget(const std::string& path) {
  const std::lock_guard<std::mutex> hold(pendingLock);
  std::erase(Pending(), path);
}

// Shared by the threads, so no two of them try the same temporary name.
std::atomic<unsigned> tempSequence = 0;

// "/a/b" gives "/a", "/a" gives "/", and a bare "b" gives ".".
std::string DirectoryOf(const std::string& host) {
  const std::size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

}  // namespace

std::string ResolvedTargetPath(std::string_view target, bool& missing) {
  std::string host = HostPath(target);
  if (missing) return host;
  struct stat st;
  if (host.empty()) return host;
  if (::lstat(host.c_str(), &st) != 0) {
    // Only ENOENT counts as missing; after another error the flag stays false and the caller takes
    // the named temporary.
    missing = errno == ENOENT;
  } else if (S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    // A link that cannot be resolved, such as a dangling one, falls through to its own path.
    if (::realpath(host.c_str(), real)) return real;
  }
  return host;
}

namespace {

// Whether linkat accepts an open file itself (AT_EMPTY_PATH wants a
// capability); else the file goes by its /proc name.
std::atomic<bool> linkByHandleRefused = false;

}  // namespace

ReplacementFile::~ReplacementFile() { Discard(); }

int ReplacementFile::Create(std::string_view target, unsigned mode, bool knownMissing) {
  bool missing = knownMissing;
  std::string host = ResolvedTargetPath(target, missing);
  return CreateResolved(host, mode, missing);
}

int ReplacementFile::CreateResolved(const std::string& hostTarget, unsigned mode, bool missing) {
  // An object used again first gives up its earlier uncommitted file.
  Discard();
  target_ = hostTarget;
  if (target_.empty()) return kErrorPathNotFound;
  const std::string directory = DirectoryOf(target_);
  if (missing) {
    // When this fails, for instance on a file system without O_TMPFILE, the named temporary below
    // is used instead.
    fd_ = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode & 07777));
    if (fd_ >= 0) {
      unnamed_ = true;
      return 0;
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    static const pid_t pid = ::getpid();
    temp_ = directory + "/" + std::string(kTempPrefix) + std::to_string(pid) + "." + std::to_string(++tempSequence) +
            std::string(kTempSuffix);
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode & 07777));
    if (fd_ >= 0) {
      Remember(temp_);
      return 0;
    }
    // Only a name already taken is worth another number; other errors would come back each time.
    if (errno != EEXIST) break;
  }
  const int error = errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno);
  // The path may be another's file here (EEXIST), and Discard unlinks whatever temp_ names.
  temp_.clear();
  return error;
}

void ReplacementFile::KeepTargetMetadata() {
  if (fd_ < 0) return;
  // O_NONBLOCK keeps a FIFO at the target from blocking the open; the S_ISREG test then passes
  // over it.
  const int old = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (old < 0) return;
  struct stat st;
  if (::fstat(old, &st) == 0 && S_ISREG(st.st_mode)) {
    // Owner before mode, because changing the owner can clear the set-user-id and set-group-id
    // bits that fchmod puts back.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
      // Not ours to give away: the rewritten file belongs to its writer.
    }
    ::fchmod(fd_, st.st_mode & 07777);
    CopyUserAttributes(old, fd_);
  }
  ::close(old);
}

// Gives the unnamed file the target's name; false (errno set) when it cannot.
bool ReplacementFile::LinkToTarget() {
  const bool byHandle = !linkByHandleRefused.load(std::memory_order_relaxed);
  if (byHandle && ::linkat(fd_, "", AT_FDCWD, target_.c_str(), AT_EMPTY_PATH) == 0) return true;
  // Without the capability that call reports a missing file.
  if (!byHandle || errno == ENOENT) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    // The /proc entry is itself a symbolic link; AT_SYMLINK_FOLLOW makes the link to the open file
    // behind it.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      // Noted only once the /proc way has worked, since ENOENT may also mean that the target's
      // directory is gone.
      if (byHandle) linkByHandleRefused.store(true, std::memory_order_relaxed);
      return true;
    }
  }
  return false;
}

// A target that appeared meanwhile is replaced through a named temporary as usual.
int ReplacementFile::LinkUnnamed() {
  if (LinkToTarget()) return 0;
  if (errno != EEXIST) return ErrorFromErrno(errno);
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  // linkat cannot replace an existing name, so the file gets a temporary one that rename can move
  // over the target. In ".~kesh.123.n7.tmp" the process id still comes first, where
  // RemoveStaleTemporaries looks for it.
  const std::string temp = DirectoryOf(target_) + "/" + std::string(kTempPrefix) + std::to_string(::getpid()) + ".n" +
                           std::to_string(++tempSequence) + std::string(kTempSuffix);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) return ErrorFromErrno(errno);
  if (::rename(temp.c_str(), target_.c_str()) == 0) return 0;
  const int error = ErrorFromErrno(errno);
  ::unlink(temp.c_str());
  return error;
}

int ReplacementFile::CommitIfFree() {
  if (fd_ < 0) return kErrorInvalidHandle;
  // A named temporary is left as it is; the caller goes on to Commit, as for a target that exists.
  if (!unnamed_) return kErrorFileExists;
  if (!LinkToTarget()) {
    if (errno == EEXIST) return kErrorFileExists;
    const int error = ErrorFromErrno(errno);
    Discard();
    return error;
  }
  // From here Commit has only to sync and close, and Discard closes the handle without touching
  // the name.
  unnamed_ = false;
  named_ = true;
  return 0;
}

void ReplacementFile::TakeBack() {
  struct stat mine, there;
  // Device and inode must both match, so a file that has since taken the name stays.
  if (named_ && ::fstat(fd_, &mine) == 0 && ::lstat(target_.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
      mine.st_ino == there.st_ino)
    ::unlink(target_.c_str());
  Discard();
}

int ReplacementFile::Commit(bool sync) {
  if (fd_ < 0) return kErrorInvalidHandle;
  int error = 0;
  // Synced before the rename, so the name does not reach the new file ahead of its data. A failed
  // sync leaves the old target in place.
  if (sync && ::fsync(fd_) != 0) error = ErrorFromErrno(errno);
  if (named_) {
    Discard();
    return error;
  }
  if (unnamed_) {
    if (error == 0) error = LinkUnnamed();
    ::close(fd_);
    fd_ = -1;
    unnamed_ = false;
    return error;
  }
  // A write error may show only at close, so it too stops the rename.
  if (::close(fd_) != 0 && error == 0) error = ErrorFromErrno(errno);
  fd_ = -1;
  if (error == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) error = ErrorFromErrno(errno);
  if (error != 0) ::unlink(temp_.c_str());
  // Forgotten only after the rename or unlink, so the path stays listed while the temporary may
  // still exist.
  Forget(temp_);
  temp_.clear();
  return error;
}

// Can be called in any state and more than once. An unnamed file has an empty temp_ and vanishes
// when its handle closes.
void ReplacementFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unnamed_ = false;
  named_ = false;
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    Forget(temp_);
    temp_.clear();
  }
}

void RemovePendingTemporaries() {
  const std::lock_guard<std::mutex> hold(pendingLock);
  // Unnamed files are not listed: the system frees them when the process ends.
  for (const std::string& path : Pending()) ::unlink(path.c_str());
  Pending().clear();
}

void ForgetPendingTemporaries() {
  const std::lock_guard<std::mutex> hold(pendingLock);
  Pending().clear();
}

bool TemporariesPending() { return !Pending().empty(); }

void RemoveStaleTemporaries(std::string_view target) {
  const std::string host = HostPath(target);
  if (host.empty()) return;
  const std::string directory = DirectoryOf(host);
  DIR* d = ::opendir(directory.c_str());
  if (!d) return;
  const uid_t me = static_cast<uid_t>(EffectiveUserId());
  while (const dirent* de = ::readdir(d)) {
    const std::string_view name = de->d_name;
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) continue;
    const std::string_view middle = name.substr(kTempPrefix.size());
    // From ".~kesh.123.4.tmp" the middle is "123.4.tmp", and strtol stops at the dot with 123.
    const long pid = std::strtol(std::string(middle).c_str(), nullptr, 10);
    // Signal 0 only asks whether the process exists. Just ESRCH proves it gone; EPERM means it
    // runs under another user.
    if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    const std::string path = directory + "/" + std::string(name);
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me) ::unlink(path.c_str());
  }
  ::closedir(d);
}

DirectoryLock::DirectoryLock(std::string_view directory) {
  std::string host = HostPath(directory.empty() ? std::string_view(".") : directory);
  if (host.empty()) host = ".";
  // The directory itself is locked, so no lock file is made or left behind.
  fd_ = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno);
    return;
  }
  // Waits as long as another holds the lock. After a failure other than EINTR the object exists
  // without the lock, so callers must look at error().
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    error_ = ErrorFromErrno(errno);
    break;
  }
}

DirectoryLock::~DirectoryLock() {
  // Closing the handle gives up the lock.
  if (fd_ >= 0) ::close(fd_);
}

int CopyUserAttributes(Handle from, Handle to, bool* keptAttributes) {
  if (keptAttributes) *keptAttributes = false;
  std::vector<char> names(4096);
  ssize_t n = ::flistxattr(from, names.data(), names.size());
  // ERANGE means the list is longer than 4096 bytes: ask for its length, then read it again.
  if (n < 0 && errno == ERANGE) {
    n = ::flistxattr(from, nullptr, 0);
    if (n > 0) {
      names.resize(static_cast<std::size_t>(n));
      n = ::flistxattr(from, names.data(), names.size());
    }
  }
  if (n < 0) return errno == ENOTSUP ? 0 : ErrorFromErrno(errno);
  int first = 0;
  std::vector<char> value;
  for (ssize_t i = 0; i < n;) {
    const std::string name(names.data() + i);
    // Names lie end to end, each closed by a zero byte: after "user.a" (6 characters) the next
    // starts at 7.
    i += static_cast<ssize_t>(name.size()) + 1;
    if (!name.starts_with("user.")) continue;
    if (keptAttributes && name == "user.kesh.attrib") *keptAttributes = true;
    const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (size < 0) continue;
    // One byte more than needed, because given a size of 0 fgetxattr reports the length instead of
    // reading the value.
    value.resize(static_cast<std::size_t>(size) + 1);
    const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (got < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) {
      if (first == 0) first = ErrorFromErrno(errno);
    }
  }
  return first;
}

int SyncHandle(Handle h) { return ::fsync(h) == 0 ? 0 : ErrorFromErrno(errno); }

}  // namespace kesh::os
