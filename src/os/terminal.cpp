// The terminal's modes: raw mode for key reading, and putting everything back
// as it was on exit, before a program runs and on a fatal signal.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "os/files.h"
#include "os/clock.h"
#include "os/console.h"
#include "os/terminal.h"

namespace kesh::os {
namespace {

// Plain data only: read by the fatal signal handler.
struct TerminalState {
  int outputFd = -2;   // -2 = not chosen yet
  bool saved = false;  // original holds the modes found at start
  struct termios original {};
  bool raw = false;
  volatile bool shapeChanged = false;
  volatile bool cursorHidden = false;
  volatile bool keysReporting = false;
  volatile bool titleSaved = false;  // the terminal keeps the title it had before ours
  bool atExitRegistered = false;
};

TerminalState gTerminal;

constexpr char kKeysOn[] = "\x1b[>4;1m";  // report Ctrl+Enter, Ctrl+Tab, Ctrl+Bksp
constexpr char kKeysOff[] = "\x1b[>4;0m";
constexpr char kShapeDefault[] = "\x1b[0 q";
constexpr char kCursorShow[] = "\x1b[?25h";
constexpr char kTitlePush[] = "\x1b[22;0t";  // xterm window operations: save and restore the title
constexpr char kTitlePop[] = "\x1b[23;0t";

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

template <std::size_t N>
void WriteLiteral(int fd, const char (&text)[N]) {
  WriteAll(fd, text, N - 1);
}

void RestoreAtExit() {
  if (gTerminal.atExitRegistered) return;
  gTerminal.atExitRegistered = true;
  std::atexit([] { RestoreTerminal(); });
}

void SaveModes() {
  RestoreAtExit();
  if (gTerminal.saved || !::isatty(0)) return;
  if (::tcgetattr(0, &gTerminal.original) == 0) gTerminal.saved = true;
}

}  // namespace

int ConsoleOutputFd() {
  if (gTerminal.outputFd == -2) {
    gTerminal.outputFd = 1;
    // A copy of its own: handle 1 may be redirected later (into a file or a
    // pipe) while console text must still reach the screen.
    int fd = ::isatty(1) ? -1 : MoveToPrivateHandle(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd < 0) fd = ::fcntl(1, F_DUPFD_CLOEXEC, 10);
    if (fd >= 0) gTerminal.outputFd = fd;
  }
  return gTerminal.outputFd;
}

void SetConsoleOutputFd(int fd) { gTerminal.outputFd = fd; }

void TerminalWrite(std::string_view bytes) { WriteAll(ConsoleOutputFd(), bytes.data(), bytes.size()); }

void NoteCursorShapeChanged() { gTerminal.shapeChanged = true; }
void NoteCursorHidden(bool hidden) { gTerminal.cursorHidden = hidden; }

void EnterRawMode() {
  SaveModes();
  if (!gTerminal.saved || gTerminal.raw) return;
  struct termios raw = gTerminal.original;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  raw.c_lflag |= ISIG;  // Ctrl+C stays a signal
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(0, TCSADRAIN, &raw) == 0) {
    gTerminal.raw = true;
    if (::isatty(ConsoleOutputFd())) {
      WriteLiteral(ConsoleOutputFd(), kKeysOn);
      gTerminal.keysReporting = true;
    }
  }
}

void LeaveRawMode() {
  if (!gTerminal.raw) return;
  if (gTerminal.keysReporting) {
    WriteLiteral(ConsoleOutputFd(), kKeysOff);
    gTerminal.keysReporting = false;
  }
  ::tcsetattr(0, TCSADRAIN, &gTerminal.original);
  gTerminal.raw = false;
}

void RestoreTerminalFromSignal() {
  const int fd = gTerminal.outputFd >= 0 ? gTerminal.outputFd : 1;
  if (gTerminal.keysReporting) WriteLiteral(fd, kKeysOff);
  if (gTerminal.shapeChanged) WriteLiteral(fd, kShapeDefault);
  if (gTerminal.cursorHidden) WriteLiteral(fd, kCursorShow);
  if (gTerminal.titleSaved) WriteLiteral(fd, kTitlePop);
  if (gTerminal.saved) ::tcsetattr(0, TCSANOW, &gTerminal.original);
}

void RestoreTerminal() {
  if (gTerminal.outputFd == -2 && !gTerminal.saved) return;  // never touched
  RestoreTerminalFromSignal();
  gTerminal.keysReporting = false;
  gTerminal.shapeChanged = false;
  gTerminal.cursorHidden = false;
  gTerminal.titleSaved = false;
  gTerminal.raw = false;
}

void SuspendConsole() {
  LeaveRawMode();
  if (gTerminal.saved) ::tcsetattr(0, TCSADRAIN, &gTerminal.original);
}

void ResumeConsole() {
  SaveModes();
  SyncCursorFromTerminal();
}

void Beep(int frequency, int durationMs) {
  // Without a terminal there is no bell: never write BEL into redirected output.
  if (frequency >= 37 && ConsoleIsTerminal()) TerminalWrite("\a");
  if (durationMs > 0) SleepMilliseconds(static_cast<std::uint32_t>(durationMs));
}

}  // namespace kesh::os

namespace kesh::os {

bool TerminalEchoesInterrupt() {
  struct termios modes {};
  if (!::isatty(0) || ::tcgetattr(0, &modes) != 0) return false;
  return (modes.c_lflag & ISIG) && (modes.c_lflag & ECHO) && (modes.c_lflag & ECHOCTL);
}

bool ConsoleIsTerminal() { return ::isatty(ConsoleOutputFd()) != 0; }

bool IsScreenHandle(int handle) {
  if (handle == ConsoleOutputFd()) return true;
  struct stat own {
  }, other{};
  if (::isatty(handle) == 0 || ::fstat(handle, &other) != 0 || ::fstat(ConsoleOutputFd(), &own) != 0) return false;
  return own.st_rdev == other.st_rdev;
}

void SetTerminalTitle(std::string_view title) {
  if (!ConsoleIsTerminal()) return;
  if (!gTerminal.titleSaved) {
    RestoreAtExit();
    WriteLiteral(ConsoleOutputFd(), kTitlePush);
    gTerminal.titleSaved = true;
  }
  std::string out = "\x1b]2;";
  for (char c : title)
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  out += '\a';
  TerminalWrite(out);
}

}  // namespace kesh::os
