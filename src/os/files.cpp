// Files and handles over file descriptors, with the shell's device names.
#include "text/ascii.h"
#include "os/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/dir_cache.h"
#include "os/errors.h"
#include "os/named_pipe.h"
#include "os/paths.h"
#include "os/signals.h"

namespace kesh::os {

int OpenPrinter(OpenMode mode, Handle& out);

namespace {

// "NUL", "\DEV\NUL", "nul:" ... → the host device, or "" when name is no device.
std::string DeviceHostPath(std::string_view name) {
  if (name.size() > 5 && EqualNoCase(name.substr(0, 5), "\\DEV\\"))
    name.remove_prefix(5);
  else if (name.size() > 5 && EqualNoCase(name.substr(0, 5), "/DEV/"))
    name.remove_prefix(5);
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  if (EqualNoCase(name, "NUL")) return "/dev/null";
  if (EqualNoCase(name, "CON") || EqualNoCase(name, "KBD$") || EqualNoCase(name, "SCREEN$")) return "/dev/tty";
  if (EqualNoCase(name, "CLOCK$")) return "/dev/null";
  if (name.size() == 4 && EqualNoCase(name.substr(0, 3), "COM") && name[3] >= '1' && name[3] <= '9')
    return "/dev/ttyS" + std::to_string(name[3] - '1');
  return {};
}

bool IsPrinter(std::string_view name) {
  if (name.size() > 5 && EqualNoCase(name.substr(0, 5), "\\DEV\\")) name.remove_prefix(5);
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  return EqualNoCase(name, "PRN") ||
         (name.size() == 4 && EqualNoCase(name.substr(0, 3), "LPT") && name[3] >= '1' && name[3] <= '3');
}

bool WritingMode(OpenMode mode) { return mode != OpenMode::Read; }

int FlagsFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::Write: return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::ReadWrite: return O_RDWR;
    case OpenMode::CreateNew: return O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::CreatePrivate: return O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::ReadWriteCreate: return O_RDWR | O_CREAT;
  }
  return O_RDONLY;
}

bool IsStandardConsole(std::string_view host) { return host == "/dev/tty"; }

}  // namespace

bool IsDeviceName(std::string_view name) { return !DeviceHostPath(name).empty() || IsPrinter(name); }

namespace {

// A name that is not there: the file (2), or the directory it would be in (3).
int MissingNameError(const std::string& host) {
  const std::size_t slash = host.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return kErrorFileNotFound;
  struct stat st;
  const std::string parent = host.substr(0, slash);
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kErrorFileNotFound : kErrorPathNotFound;
}

}  // namespace

int OpenFile(std::string_view name, OpenMode mode, Handle& out) {
  out = -1;
  if (name.empty()) return kErrorFileNotFound;
  if (IsPrinter(name)) return OpenPrinter(mode, out);
  std::string host = DeviceHostPath(name);
  const bool device = !host.empty();
  if (!device) {
    if (name.size() >= 2 && name[1] == ':' && !DriveExists(name[0])) return kErrorInvalidDrive;
    host = HostPath(name);
    if (host.empty()) return kErrorInvalidDrive;
    struct stat st;
    // Reading needs no look first: a directory is turned away once it is open.
    if (WritingMode(mode) && ::stat(host.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return kErrorAccessDenied;
      // Read-only files stay read-only even for root, who ignores permission bits.
      if (!(st.st_mode & S_IWUSR))
        return mode == OpenMode::CreateNew || mode == OpenMode::CreatePrivate ? kErrorFileExists : kErrorAccessDenied;
    }
  }
  int flags = FlagsFor(mode) | O_CLOEXEC;
  if (device) flags = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOCTTY;
  int fd = ::open(host.c_str(), flags, mode == OpenMode::CreatePrivate ? 0600 : 0666);
  if (fd < 0 && device && IsStandardConsole(host)) {
    // No controlling terminal: CON is the standard handle.
    const Handle standard = mode == OpenMode::Read ? kStdIn : kStdOut;
    fd = ::fcntl(standard, F_DUPFD_CLOEXEC, 3);
  }
  if (fd < 0) return errno == ENOENT && !device ? MissingNameError(host) : ErrorFromErrno(errno);
  if (!device && !WritingMode(mode)) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return kErrorAccessDenied;
    }
  }
  out = fd;
  return 0;
}

int LockHandle(Handle h, bool exclusive) {
  if (::flock(h, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return 0;
  return errno == EWOULDBLOCK ? kErrorSharingViolation : ErrorFromErrno(errno);
}

int CloseHandle(Handle h) {
  if (h >= 0 && h <= 2) NoteStandardHandlesChanged();
  return ::close(h) == 0 ? 0 : ErrorFromErrno(errno);
}

namespace {

// The low descriptors moves left while a PrivateHandleBatch lives.
struct LowHandlesLeft {
  int depth = 0;
  std::array<int, 7> fds{};  // at most one for each of 3 to 9
  std::size_t count = 0;
};
LowHandlesLeft gLowLeft;

}  // namespace

int MoveToPrivateHandle(int fd) {
  if (fd < 0 || fd >= 10) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  if (moved < 0) return fd;
  if (gLowLeft.depth > 0 && gLowLeft.count < gLowLeft.fds.size())
    gLowLeft.fds[gLowLeft.count++] = fd;
  else
    ::close(fd);
  return moved;
}

PrivateHandleBatch::PrivateHandleBatch() { ++gLowLeft.depth; }

PrivateHandleBatch::~PrivateHandleBatch() {
  if (--gLowLeft.depth > 0) return;
  std::sort(gLowLeft.fds.begin(), gLowLeft.fds.begin() + static_cast<std::ptrdiff_t>(gLowLeft.count));
  for (std::size_t i = 0; i < gLowLeft.count;) {
    std::size_t j = i;
    while (j + 1 < gLowLeft.count && gLowLeft.fds[j + 1] == gLowLeft.fds[j] + 1) ++j;
    const auto first = static_cast<unsigned>(gLowLeft.fds[i]), last = static_cast<unsigned>(gLowLeft.fds[j]);
    if (first == last || ::close_range(first, last, 0) != 0)
      for (std::size_t k = i; k <= j; ++k) ::close(gLowLeft.fds[k]);
    i = j + 1;
  }
  gLowLeft.count = 0;
}

int ReadHandle(Handle h, void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  // A read that may block (terminal, pipe, device) waits so that a break can end it.
  struct stat st;
  if (::fstat(h, &st) == 0 && !S_ISREG(st.st_mode) && WaitReadable(h, -1) < 0) return kErrorInterrupted;
  for (;;) {
    const ssize_t r = ::read(h, buffer, size);
    if (r >= 0) {
      got = static_cast<std::size_t>(r);
      return 0;
    }
    if (errno != EINTR) return ErrorFromErrno(errno);
    if (SignalPending()) return kErrorInterrupted;
  }
}

int WriteHandle(Handle h, const void* data, std::size_t size, std::size_t& written) {
  written = 0;
  const char* p = static_cast<const char*>(data);
  // A write cut short (a pipe or socket whose reader does not read, and a
  // signal) goes on only through a wait that a break ends; a break that came
  // just before a write began to wait ends it too (BreakableWrite).
  bool cutShort = false;
  while (written < size) {
    if (cutShort && WaitWritable(h, -1) < 0) return kErrorInterrupted;
    const BreakableWrite breakable(h);
    const ssize_t r = ::write(h, p + written, size - written);
    if (r > 0) {
      written += static_cast<std::size_t>(r);
      cutShort = true;
      continue;
    }
    if (r < 0 && (errno == EINTR || (errno == EAGAIN && breakable.EndedByBreak()))) {
      cutShort = true;
      continue;
    }
    return r == 0 ? kErrorDiskFull : ErrorFromErrno(errno);
  }
  return 0;
}

int SeekHandle(Handle h, std::int64_t offset, int whence, std::int64_t& position) {
  const int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
  const off_t p = ::lseek(h, static_cast<off_t>(offset), how);
  if (p < 0) return ErrorFromErrno(errno);
  position = p;
  return 0;
}

int DuplicateHandle(Handle h, Handle& out) {
  out = ::fcntl(h, F_DUPFD_CLOEXEC, 10);
  return out < 0 ? ErrorFromErrno(errno) : 0;
}

int DuplicateHandleTo(Handle source, Handle target) {
  if (target >= 0 && target <= 2) NoteStandardHandlesChanged();
  while (::dup2(source, target) < 0) {
    if (errno != EINTR) return ErrorFromErrno(errno);
  }
  return 0;
}

int TruncateHandle(Handle h, std::int64_t size) {
  return ::ftruncate(h, static_cast<off_t>(size)) == 0 ? 0 : ErrorFromErrno(errno);
}

HandleKind KindOf(Handle h) {
  struct stat st;
  if (::fstat(h, &st) != 0) return HandleKind::Closed;
  if (S_ISCHR(st.st_mode)) return ::isatty(h) ? HandleKind::Console : HandleKind::CharDevice;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return HandleKind::Pipe;
  return HandleKind::File;
}

bool IsConsole(Handle h) { return ::isatty(h) != 0; }

namespace {

struct StandardConsoles {
  bool known[3] = {};
  bool console[3] = {};
};
StandardConsoles gStandardConsoles;

}  // namespace

bool StandardHandleIsConsole(Handle h) {
  if (h < 0 || h > 2) return IsConsole(h);
  if (!gStandardConsoles.known[h]) {
    gStandardConsoles.console[h] = IsConsole(h);
    gStandardConsoles.known[h] = true;
  }
  return gStandardConsoles.console[h];
}

void NoteStandardHandlesChanged() { gStandardConsoles = StandardConsoles{}; }

bool HandleIsOpen(Handle h) { return ::fcntl(h, F_GETFD) != -1; }

bool IsCharDevice(Handle h) {
  struct stat st;
  return ::fstat(h, &st) == 0 && S_ISCHR(st.st_mode);
}

bool TerminalHungUp(Handle h) {
  if (!IsCharDevice(h)) return false;  // a pipe whose writer ended also reports a hang-up
  struct pollfd p {
    h, POLLIN, 0
  };
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
}

int ReadWholeFile(std::string_view name, std::string& contents) {
  contents.clear();
  Handle h;
  if (int e = OpenFile(name, OpenMode::Read, h)) return e;
  std::array<char, 16384> buffer;
  int error = 0;
  for (;;) {
    std::size_t got = 0;
    error = ReadHandle(h, buffer.data(), buffer.size(), got);
    if (error || got == 0) break;
    contents.append(buffer.data(), got);
  }
  CloseHandle(h);
  return error;
}

}  // namespace kesh::os

namespace kesh::os {

namespace {

// The type bits of the named object's mode; 0 when there is none.
// The name as typed is asked first (one call when it exists); only a name
// missing in that spelling goes through the case-insensitive lookup, and a
// name that lookup does not find is not asked about again.
mode_t TypeOf(std::string_view name) {
  if (name.empty()) return 0;
  struct stat st;
  if (const std::string exact = ExactHostPath(name); !exact.empty()) {
    if (::stat(exact.c_str(), &st) == 0) return st.st_mode & S_IFMT;
    if (errno != ENOENT && errno != ENOTDIR) return 0;
  }
  const std::optional<std::string> host = CaseVariantHostPath(name);
  return host && ::stat(host->c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

}  // namespace

bool PathExists(std::string_view name) { return TypeOf(name) != 0; }

NameKind KindOfName(std::string_view name) {
  if (IsPipeName(name)) return NameKind::Pipe;
  if (IsPrinter(name) || !DeviceHostPath(name).empty()) return NameKind::Device;
  if (name.find_first_of("*?") != std::string_view::npos) return NameKind::File;
  const mode_t type = TypeOf(name);
  if (S_ISCHR(type) || S_ISBLK(type)) return NameKind::Device;
  if (S_ISFIFO(type) || S_ISSOCK(type)) return NameKind::Pipe;
  return NameKind::File;
}

bool IsDirectory(std::string_view name) { return S_ISDIR(TypeOf(name)); }

bool IsRegularFile(std::string_view name) { return S_ISREG(TypeOf(name)); }

bool IsListedRegularFile(std::string_view name) {
  struct stat st;
  const std::optional<std::string> host = name.empty() ? std::nullopt : ListedHostPath(name);
  return host && ::stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace kesh::os
