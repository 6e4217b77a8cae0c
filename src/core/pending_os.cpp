// Weak stand-ins for the platform layer until its real definitions land (see
// pending_interfaces.cpp). Deliberately minimal.
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "os/clock.h"
#include "os/console.h"
#include "os/errors.h"
#include "os/files.h"
#include "os/paths.h"
#include "os/process_info.h"
#include "os/shared_memory.h"
#include "os/signals.h"

#define WEAK [[gnu::weak]]

namespace kesh::os {

WEAK int OpenFile(std::string_view name, OpenMode mode, Handle& out) {
  std::string n(name);
  int flags = O_RDONLY;
  if (mode == OpenMode::Write) flags = O_WRONLY | O_CREAT | O_TRUNC;
  else if (mode == OpenMode::Append) flags = O_WRONLY | O_CREAT | O_APPEND;
  else if (mode == OpenMode::ReadWrite) flags = O_RDWR;
  else if (mode == OpenMode::CreateNew) flags = O_WRONLY | O_CREAT | O_EXCL;
  out = ::open(n.c_str(), flags | O_CLOEXEC, 0666);
  return out < 0 ? ErrorFromErrno(errno) : 0;
}
WEAK int CloseHandle(Handle h) { return ::close(h) == 0 ? 0 : ErrorFromErrno(errno); }
WEAK int ReadHandle(Handle h, void* b, std::size_t n, std::size_t& got) {
  const ssize_t r = ::read(h, b, n);
  got = r > 0 ? static_cast<std::size_t>(r) : 0;
  return r < 0 ? ErrorFromErrno(errno) : 0;
}
WEAK int WriteHandle(Handle h, const void* b, std::size_t n, std::size_t& written) {
  const ssize_t r = ::write(h, b, n);
  written = r > 0 ? static_cast<std::size_t>(r) : 0;
  return r < 0 ? ErrorFromErrno(errno) : 0;
}
WEAK int SeekHandle(Handle h, std::int64_t off, int whence, std::int64_t& pos) {
  pos = ::lseek(h, off, whence);
  return pos < 0 ? ErrorFromErrno(errno) : 0;
}
WEAK int DuplicateHandle(Handle h, Handle& out) {
  out = ::fcntl(h, F_DUPFD_CLOEXEC, 10);
  return out < 0 ? ErrorFromErrno(errno) : 0;
}
WEAK int DuplicateHandleTo(Handle s, Handle t) { return ::dup2(s, t) < 0 ? ErrorFromErrno(errno) : 0; }
WEAK int TruncateHandle(Handle h, std::int64_t size) { return ::ftruncate(h, size) == 0 ? 0 : ErrorFromErrno(errno); }
WEAK HandleKind KindOf(Handle h) { return ::isatty(h) ? HandleKind::Console : HandleKind::File; }
WEAK bool IsConsole(Handle h) { return ::isatty(h) != 0; }
WEAK bool IsCharDevice(Handle h) { return ::isatty(h) != 0; }
WEAK int ReadWholeFile(std::string_view name, std::string& contents) {
  Handle h;
  if (int e = OpenFile(name, OpenMode::Read, h)) return e;
  char buf[4096];
  std::size_t got = 0;
  contents.clear();
  while (ReadHandle(h, buf, sizeof buf, got) == 0 && got > 0) contents.append(buf, got);
  CloseHandle(h);
  return 0;
}

WEAK bool DriveExists(char d) { return d == 'C'; }
WEAK std::string DriveRoot(char) { return "/"; }
WEAK char CurrentDrive() { return 'C'; }
WEAK int SetCurrentDrive(char d) { return d == 'C' ? 0 : kErrorInvalidDrive; }
WEAK std::string CurrentDirectory(char) {
  char b[4096];
  if (!::getcwd(b, sizeof b)) return "\\";
  std::string s(b);
  for (auto& c : s) if (c == '/') c = '\\';
  return s;
}
WEAK int SetCurrentDirectory(std::string_view p) { std::string s(p); return ::chdir(s.c_str()) == 0 ? 0 : ErrorFromErrno(errno); }
WEAK std::string FullName(std::string_view name) { return std::string(name); }
WEAK std::string HostPath(std::string_view name) { return std::string(name); }
WEAK std::string ShellName(std::string_view host) { return std::string(host); }
WEAK std::string FileSystemName(char) { return "EXT4"; }
WEAK bool IsFatDrive(char) { return false; }

WEAK ProcessInfo ReadProcessInfo() {
  ProcessInfo p;
  p.processId = ::getpid();
  p.parentProcessId = ::getppid();
  p.sessionId = ::getsid(0);
  return p;
}
WEAK std::string ProgramPath() { return "C:\\KESH"; }

WEAK DateTime Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0, tm.tm_wday};
}
WEAK std::uint64_t Milliseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch()).count());
}
WEAK int SetDateTime(const DateTime&) { return kErrorAccessDenied; }
WEAK void SleepMilliseconds(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
WEAK int RebootSystem(bool) { return kErrorAccessDenied; }

WEAK int ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES: case EPERM: case EISDIR: return kErrorAccessDenied;
    case EEXIST: return kErrorFileExists;
    case ENOSPC: return kErrorDiskFull;
    case EBADF: return kErrorInvalidHandle;
    default: return kErrorInvalidParameter;
  }
}
WEAK std::string SystemMessage(int number, std::string_view insertion) {
  return "SYS" + std::to_string(number) + ": system error" + (insertion.empty() ? "" : " ") + std::string(insertion);
}

WEAK int ScreenRows() { return 25; }
WEAK int ScreenColumns() { return 80; }
WEAK void GetCursor(int& r, int& c) { r = 0; c = 0; }
WEAK void SetCursor(int, int) {}
WEAK void SetCursorShape(int) {}
WEAK void ConsoleWrite(std::string_view t) { ssize_t i = ::write(1, t.data(), t.size()); (void)i; }
WEAK void WriteCells(int, int, std::string_view t, std::uint8_t, bool) { ConsoleWrite(t); }
WEAK Cell ReadCell(int, int) { return Cell{}; }
WEAK void ScrollUp(int, int, int, int, int, std::uint8_t) {}
WEAK std::uint8_t CurrentAttribute() { return 7; }
WEAK int ReadKey() {
  unsigned char c;
  return ::read(0, &c, 1) == 1 ? c : -1;
}
WEAK bool KeyWaiting() { return false; }
WEAK void FlushKeyboard() {}
WEAK void EnterRawMode() {}
WEAK void LeaveRawMode() {}
WEAK void RestoreTerminal() {}
WEAK void SuspendConsole() {}
WEAK void ResumeConsole() {}
WEAK void Beep(int, int) {}

WEAK void InstallSignalHandlers() {}
WEAK void BlockBreakSignals() {}
WEAK void UnblockBreakSignals() {}
WEAK void IgnoreBreakSignals(bool) {}
WEAK BreakSignal TakePendingSignal() { return BreakSignal::None; }
WEAK bool SignalPending() { return false; }

WEAK int OpenSharedMemory(std::string_view, SharedMemory&) { return kErrorFileNotFound; }
WEAK int CreateSharedMemory(std::string_view, SharedMemory&) { return kErrorNotEnoughMemory; }
WEAK void CloseSharedMemory(SharedMemory&) {}
WEAK bool SharedMemoryExists(std::string_view) { return false; }
WEAK int OpenMutex(std::string_view, NamedMutex&) { return 0; }
WEAK int LockMutex(NamedMutex&) { return 0; }
WEAK void UnlockMutex(NamedMutex&) {}
WEAK void CloseMutex(NamedMutex&) {}
WEAK int CreateEvent(std::string_view, NamedEvent&) { return kErrorNotEnoughMemory; }
WEAK int OpenEvent(std::string_view, NamedEvent&) { return 187; }
WEAK int PostEvent(NamedEvent&) { return 0; }
WEAK int WaitEvent(NamedEvent&, int) { return 640; }
WEAK void CloseEvent(NamedEvent&) {}
WEAK bool EventExists(std::string_view) { return false; }

}  // namespace kesh::os
