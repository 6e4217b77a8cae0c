// Named file and directory operations over the host's calls.
#include "os/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "os/directory.h"
#include "os/errors.h"
#include "os/paths.h"

namespace kesh::os {
namespace {

int FromErrno(int err) { return err == ENOENT ? kErrorFileNotFound : ErrorFromErrno(err); }

// The nearest existing ancestor of a host path (for file-system questions
// about names that do not exist yet).
std::string ExistingAncestor(std::string host) {
  // Cuts one component per round: with only /a existing, /a/b/c becomes /a/b, then /a. lstat lets
  // a dangling link count as existing.
  struct stat st;
  while (!host.empty() && ::lstat(host.c_str(), &st) != 0) {
    const std::size_t slash = host.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For a name directly under the root the slash itself must stay, or "/x" would shrink to an
    // empty string and end up as ".".
    host.resize(slash == 0 ? 1 : slash);
  }
  return host.empty() ? "." : host;
}

}  // namespace

namespace {

// Checks with lstat before unlinking, so that a link is judged as itself. freed is cleared first
// and therefore reads 0 after every failure.
int DeleteHostFile(const std::string& host, std::uint64_t* freed) {
  if (freed) *freed = 0;
  struct stat st;
  if (host.empty() || ::lstat(host.c_str(), &st) != 0) return kErrorFileNotFound;
  if (S_ISDIR(st.st_mode)) return kErrorAccessDenied;
  // The write bit is tested here because unlink asks only for permission on the directory, not on
  // the file. A link's own mode says nothing, so it is exempt.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return kErrorAccessDenied;
  if (::unlink(host.c_str()) != 0) return FromErrno(errno);
  // The link count was read before the unlink, so 1 means the last name is gone. st_blocks counts
  // 512-byte units: 8 blocks give 4096 bytes, whatever the file's length.
  if (freed && st.st_nlink == 1) *freed = static_cast<std::uint64_t>(st.st_blocks) * 512;
  return 0;
}

}  // namespace

int DeleteFile(std::string_view name, std::uint64_t* freed) { return DeleteHostFile(HostPath(name), freed); }

int DeleteListedFile(const std::string& hostDirectory, const DirectoryEntry& listed, std::uint64_t* freed) {
  std::string host = hostDirectory;
  if (host.empty() || host.back() != '/') host += '/';
  host += listed.name;
  // Without the status, or for a link (whose status was its target's), the
  // file is looked at first.
  if (listed.links == 0 || listed.link) return DeleteHostFile(host, freed);
  // From here the listing stands in for lstat: kind, read-only bit, link count and space are those
  // of the time it was read.
  if (freed) *freed = 0;
  if (listed.attributes & (kAttrDirectory | kAttrReadOnly)) return kErrorAccessDenied;
  if (::unlink(host.c_str()) != 0) return FromErrno(errno);
  if (freed && listed.links == 1) *freed = listed.allocated;
  return 0;
}

int RenameEntry(std::string_view from, std::string_view to, bool replace) {
  const std::string source = HostPath(from);
  if (source.empty()) return kErrorFileNotFound;
  // The new name as typed, in its directory as it is on disk.
  const std::size_t cut = to.find_last_of("\\/:");
  // The separator stays with the directory part: "dir\B.txt" gives "dir\" and "B.txt". Only the
  // directory goes through HostPath, so the last part keeps the case that was typed.
  const std::string_view last = cut == std::string_view::npos ? to : to.substr(cut + 1);
  std::string target = HostPath(cut == std::string_view::npos ? std::string_view(".") : to.substr(0, cut + 1));
  if (target.empty()) return kErrorPathNotFound;
  if (target.back() != '/') target += '/';
  target += last;
  const std::optional<std::string> existingName = ExistingHostPath(to);
  // Nothing of the new name in any case: a rename that refuses to replace
  // needs no look at either name first. Whatever it refuses (a name that
  // appeared meanwhile, a missing source, a file system without the flag)
  // goes the careful way below.
  if (!existingName) {
    // The kernel checks for the target and renames in one step, so a file created since the lookup
    // is not overwritten.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EXDEV) return kErrorNotSameDevice;
  }
  struct stat st;
  if (::lstat(source.c_str(), &st) != 0) return kErrorFileNotFound;
  struct stat existing;
  const std::string existingPath = existingName ? *existingName : HostPath(to);
  if (!existingPath.empty() && ::lstat(existingPath.c_str(), &existing) == 0) {
    // A change of case only ("a.txt" to "A.TXT") renames the one entry.
    const bool sameEntry = existing.st_ino == st.st_ino && existing.st_dev == st.st_dev;
    // Another file holds the name. It gives way only if replace is set, and never when it is a
    // directory or lacks the owner's write bit.
    if (!sameEntry) {
      if (!replace || S_ISDIR(existing.st_mode)) return kErrorAccessDenied;
      if (!S_ISLNK(existing.st_mode) && !(existing.st_mode & S_IWUSR)) return kErrorAccessDenied;
      // Takes the spelling on disk, so the rename lands on the existing entry. With "a.txt"
      // present and "A.TXT" typed, the typed name would leave two files differing only in case.
      target = existingPath;
    } else if (source == target) {
      return 0;
    }
  }
  if (::rename(source.c_str(), target.c_str()) == 0) return 0;
  if (errno == EXDEV) return kErrorNotSameDevice;
  // The source was found by lstat above, so ENOENT here points to the target's directory.
  if (errno == ENOENT) return kErrorPathNotFound;
  return ErrorFromErrno(errno);
}

int MakeDirectory(std::string_view name) {
  const std::string host = HostPath(name);
  if (host.empty()) return kErrorPathNotFound;
  if (::mkdir(host.c_str(), 0777) == 0) return 0;
  // An existing name gives access denied (5) here, not the file exists (80) of the general
  // mapping.
  if (errno == EEXIST) return kErrorAccessDenied;
  return errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno);
}

int RemoveDirectory(std::string_view name) {
  const std::string host = HostPath(name);
  if (host.empty()) return kErrorPathNotFound;
  if (::rmdir(host.c_str()) == 0) return 0;
  // POSIX lets rmdir report a directory with entries by either value; the general mapping would
  // turn EEXIST into file exists.
  if (errno == ENOTEMPTY || errno == EEXIST) return kErrorDirNotEmpty;
  return errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno);
}

int FreeSpace(std::string_view name, std::uint64_t& bytes) {
  bytes = 0;
  struct statvfs vfs;
  const std::string host = ExistingAncestor(HostPath(name));
  if (::statvfs(host.c_str(), &vfs) != 0) return ErrorFromErrno(errno);
  // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks of
  // 4096 give 4096000 bytes. The cast comes first so that the product is formed in 64 bits.
  bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  return 0;
}

// Compares device numbers after following links. A name not created yet is judged by its nearest
// existing ancestor; if either stat fails the answer is false.
bool SameFileSystem(std::string_view a, std::string_view b) {
  struct stat x, y;
  return ::stat(ExistingAncestor(HostPath(a)).c_str(), &x) == 0 &&
         ::stat(ExistingAncestor(HostPath(b)).c_str(), &y) == 0 && x.st_dev == y.st_dev;
}

// The inode alone is not enough, since numbers repeat across file systems; the device must match
// too.
bool SameFile(std::string_view a, std::string_view b) {
  struct stat x, y;
  const std::string ha = HostPath(a), hb = HostPath(b);
  return !ha.empty() && !hb.empty() && ::stat(ha.c_str(), &x) == 0 && ::stat(hb.c_str(), &y) == 0 &&
         x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// The handle keeps its inode when the name is given to another file, so differing identities show
// the replacement. A failed status call on either side gives false.
bool NameReplaced(int handle, std::string_view name) {
  struct stat open, named;
  const std::string host = HostPath(name);
  return !host.empty() && ::fstat(handle, &open) == 0 && ::stat(host.c_str(), &named) == 0 &&
         (open.st_dev != named.st_dev || open.st_ino != named.st_ino);
}

// Seconds and nanoseconds are joined into one number: 2 s and 5 ns become 2000000005. Rewrites
// within the same second thus still differ where the file system stores finer times.
std::optional<FileVersion> VersionOfHandle(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return std::nullopt;
  return FileVersion{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// Every early return still has inspected set, so exists being false then means that stat reached
// no target, which includes a dangling link.
TargetState InspectTarget(std::string_view source, std::string_view target) {
  TargetState state;
  state.inspected = true;
  const std::optional<std::string> host = ExistingHostPath(target);
  struct stat t;
  if (!host || ::stat(host->c_str(), &t) != 0) return state;
  state.exists = true;
  state.readOnly = !S_ISDIR(t.st_mode) && !(t.st_mode & S_IWUSR);
  struct stat s;
  const std::string from = HostPath(source);
  // Both sides are followed through links, so a source that links to the target counts as the same
  // file.
  state.sameFile = !from.empty() && ::stat(from.c_str(), &s) == 0 && s.st_dev == t.st_dev && s.st_ino == t.st_ino;
  return state;
}

bool IsSymbolicLink(std::string_view name) {
  struct stat st;
  const std::string host = HostPath(name);
  return !host.empty() && ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace kesh::os
