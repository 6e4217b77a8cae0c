// The terminal's modes: raw mode for key reading, and putting everything back
// as it was on exit, before a program runs and on a fatal signal.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/files.h"
#include "os/signals.h"
#include "os/keyboard.h"
#include "os/clock.h"
#include "os/console.h"
#include "os/terminal.h"

namespace kesh::os {
namespace {

// Plain data only: read by the fatal signal handler.
struct TerminalState {
  int outputFd = -2;          // -2 = not chosen yet
  int outputIsTerminal = -1;  // -1 = not asked yet (for outputIsTerminalFd)
  int outputIsTerminalFd = -1;
  bool saved = false;  // original holds the modes found at start
  struct termios original {};
  bool raw = false;
  volatile bool shapeChanged = false;
  volatile bool cursorHidden = false;
  volatile bool keysReporting = false;
  volatile bool titleSaved = false;  // the terminal keeps the title it had before ours
  volatile bool pasteBracketed = false;
  volatile bool progressiveKeys = false;  // the keyboard protocol's flags pushed
  volatile bool alternateScreen = false;  // a full-screen tool has the alternate screen
  int progressiveSupport = -1;            // -1 not asked yet, 0 no, 1 yes
  // Whether the terminal's output processing turns LF into CR LF itself: -1
  // not asked since the modes may have changed, 0 no, 1 yes.
  int addsCarriageReturn = -1;
  bool atExitRegistered = false;
};

TerminalState gTerminal;

constexpr char kKeysOn[] = "\x1b[>4;1m";  // report Ctrl+Enter, Ctrl+Tab, Ctrl+Bksp
constexpr char kKeysOff[] = "\x1b[>4;0m";
constexpr char kShapeDefault[] = "\x1b[0 q";
constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";
constexpr char kProgressiveOn[] = "\x1b[>1u";  // report keys unambiguously
constexpr char kProgressiveOff[] = "\x1b[<u";
constexpr char kCursorShow[] = "\x1b[?25h";
constexpr char kAlternateOn[] = "\x1b[?1049h";  // saves the cursor and the screen
constexpr char kAlternateOff[] = "\x1b[?1049l";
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
  if (gTerminal.saved || !StandardHandleIsConsole(0)) return;
  InstallTerminalSignalHandlers();  // a crash puts the modes back
  if (::tcgetattr(0, &gTerminal.original) == 0) gTerminal.saved = true;
}

}  // namespace

int ConsoleOutputFd() {
  if (gTerminal.outputFd == -2) {
    gTerminal.outputFd = 1;
    // A copy of its own: handle 1 may be redirected later (into a file or a
    // pipe) while console text must still reach the screen.
    // What it is follows from how it was found: handle 1 a terminal, or the
    // controlling terminal opened, or neither.
    const bool standardIsTerminal = ::isatty(1);
    int fd = standardIsTerminal ? -1 : MoveToPrivateHandle(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC));
    const bool terminal = standardIsTerminal || fd >= 0;
    if (fd < 0) fd = ::fcntl(1, F_DUPFD_CLOEXEC, 10);
    if (fd >= 0) {
      gTerminal.outputFd = fd;
      gTerminal.outputIsTerminal = terminal ? 1 : 0;
      gTerminal.outputIsTerminalFd = fd;
    }
    if (ConsoleIsTerminal()) InstallTerminalSignalHandlers();
  }
  return gTerminal.outputFd;
}

bool ConsoleOpened() { return gTerminal.outputFd != -2; }

void SetConsoleOutputFd(int fd) {
  gTerminal.outputFd = fd;
  gTerminal.outputIsTerminal = -1;
  gTerminal.addsCarriageReturn = -1;
}

void ForgetTerminalOfParent() {
  const bool registered = gTerminal.atExitRegistered;
  gTerminal = TerminalState{};
  gTerminal.atExitRegistered = registered;
}

namespace {

bool AddsCarriageReturn(int fd) {
  if (gTerminal.addsCarriageReturn < 0) {
    struct termios modes {};
    gTerminal.addsCarriageReturn =
        ::tcgetattr(fd, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR) ? 1 : 0;
  }
  return gTerminal.addsCarriageReturn == 1;
}

}  // namespace

// Console text ends its lines with CR LF; a terminal that adds the CR itself
// gets each line end once (LF alone), not CR CR LF.
void TerminalWrite(std::string_view bytes) {
  const int fd = ConsoleOutputFd();
  std::size_t crlf = bytes.find("\r\n");
  if (crlf == std::string_view::npos || !AddsCarriageReturn(fd)) {
    WriteAll(fd, bytes.data(), bytes.size());
    return;
  }
  std::string out;
  out.reserve(bytes.size());
  std::size_t from = 0;
  for (; crlf != std::string_view::npos; crlf = bytes.find("\r\n", crlf + 2)) {
    out.append(bytes.substr(from, crlf - from));
    from = crlf + 1;
  }
  out.append(bytes.substr(from));
  WriteAll(fd, out.data(), out.size());
}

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
    gTerminal.addsCarriageReturn = -1;
    if (ConsoleIsTerminal()) {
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
  gTerminal.addsCarriageReturn = -1;
}

void RestoreTerminalFromSignal() {
  const int fd = gTerminal.outputFd >= 0 ? gTerminal.outputFd : 1;
  if (gTerminal.pasteBracketed) WriteLiteral(fd, kPasteOff);
  if (gTerminal.progressiveKeys) WriteLiteral(fd, kProgressiveOff);
  if (gTerminal.keysReporting) WriteLiteral(fd, kKeysOff);
  if (gTerminal.shapeChanged) WriteLiteral(fd, kShapeDefault);
  if (gTerminal.cursorHidden) WriteLiteral(fd, kCursorShow);
  if (gTerminal.titleSaved) WriteLiteral(fd, kTitlePop);
  if (gTerminal.alternateScreen) WriteLiteral(fd, kAlternateOff);
  if (gTerminal.saved) ::tcsetattr(0, TCSANOW, &gTerminal.original);
}

void RestoreTerminal() {
  if (gTerminal.outputFd == -2 && !gTerminal.saved) return;  // never touched
  RestoreTerminalFromSignal();
  gTerminal.keysReporting = false;
  gTerminal.pasteBracketed = false;
  gTerminal.progressiveKeys = false;
  gTerminal.shapeChanged = false;
  gTerminal.cursorHidden = false;
  gTerminal.titleSaved = false;
  gTerminal.alternateScreen = false;
  gTerminal.raw = false;
}

int KeyboardFromTerminal(Handle& saved) {
  saved = -1;
  if (StandardHandleIsConsole(0)) return 0;
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return ErrorFromErrno(errno);
  saved = MoveToPrivateHandle(::fcntl(0, F_DUPFD_CLOEXEC, 10));
  ::dup2(tty, 0);
  NoteStandardHandlesChanged();
  ::close(tty);
  SaveModes();
  return 0;
}

void KeyboardBack(Handle saved) {
  if (saved < 0) return;
  RestoreTerminal();
  gTerminal.saved = false;
  ::dup2(saved, 0);
  NoteStandardHandlesChanged();
  ::close(saved);
}

int OutputToScreen(Handle& saved) {
  saved = -1;
  if (IsScreenHandle(1) || !ConsoleIsTerminal()) return 0;
  const int copy = ::fcntl(1, F_DUPFD_CLOEXEC, 10);
  if (copy < 0) return ErrorFromErrno(errno);
  saved = MoveToPrivateHandle(copy);
  ::dup2(ConsoleOutputFd(), 1);
  NoteStandardHandlesChanged();
  return 0;
}

void OutputBack(Handle saved) {
  if (saved < 0) return;
  ::dup2(saved, 1);
  NoteStandardHandlesChanged();
  ::close(saved);
}

void EnterAlternateScreen() {
  if (gTerminal.alternateScreen || !ConsoleIsTerminal()) return;
  SaveModes();
  WriteLiteral(ConsoleOutputFd(), kAlternateOn);
  gTerminal.alternateScreen = true;
}

void LeaveAlternateScreen() {
  if (!gTerminal.alternateScreen) return;
  WriteLiteral(ConsoleOutputFd(), kAlternateOff);
  gTerminal.alternateScreen = false;
}

void SuspendConsole() {
  LeaveEditingModes();
  LeaveRawMode();
  if (gTerminal.saved) ::tcsetattr(0, TCSADRAIN, &gTerminal.original);
}

void ResumeConsole() {
  gTerminal.addsCarriageReturn = -1;  // the program may have changed the modes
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

// The console's descriptor is the shell's own copy, never redirected: what it
// is never changes while it is the console.
bool ConsoleIsTerminal() {
  const int fd = ConsoleOutputFd();
  if (gTerminal.outputIsTerminal < 0 || gTerminal.outputIsTerminalFd != fd) {
    gTerminal.outputIsTerminal = ::isatty(fd) ? 1 : 0;
    gTerminal.outputIsTerminalFd = fd;
  }
  return gTerminal.outputIsTerminal == 1;
}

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

namespace kesh::os {
namespace {

// Asks once whether the terminal speaks the progressive keyboard protocol:
// its flags query is answered by such terminals only, the device-attributes
// query that follows by every terminal, so the wait ends either way.
bool ProgressiveKeysSupported() {
  if (gTerminal.progressiveSupport >= 0) return gTerminal.progressiveSupport == 1;
  gTerminal.progressiveSupport = 0;
  if (KeyWaiting()) return false;  // keys typed ahead would mix with the answer
  TerminalWrite("\x1b[?u\x1b[c");
  std::string bytes;
  bool interrupted = false;
  for (int b; bytes.size() < 256 && (b = ReadKeyboardByte(200, interrupted)) >= 0;) {
    bytes += static_cast<char>(b);
    const std::size_t da = bytes.rfind("\x1b[?");
    if (b == 'c' && da != std::string::npos && bytes.find('u', da) == std::string::npos) break;
  }
  std::string typed;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = bytes.find("\x1b[?", i);
    typed += bytes.substr(i, start == std::string::npos ? std::string::npos : start - i);
    if (start == std::string::npos) break;
    std::size_t end = start + 3;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end < bytes.size() && bytes[end] == 'u') gTerminal.progressiveSupport = 1;
    i = end + 1;
  }
  PushBackKeyBytes(typed);
  return gTerminal.progressiveSupport == 1;
}

}  // namespace

void EnterEditingModes() {
  EnterRawMode();
  if (!gTerminal.raw || !ConsoleIsTerminal()) return;
  const char* term = std::getenv("TERM");
  if (term && std::string_view(term) == "dumb") return;
  if (!gTerminal.pasteBracketed) {
    WriteLiteral(ConsoleOutputFd(), kPasteOn);
    gTerminal.pasteBracketed = true;
  }
  if (!gTerminal.progressiveKeys && ProgressiveKeysSupported()) {
    WriteLiteral(ConsoleOutputFd(), kProgressiveOn);
    gTerminal.progressiveKeys = true;
  }
}

void LeaveEditingModes() {
  if (gTerminal.pasteBracketed) {
    WriteLiteral(ConsoleOutputFd(), kPasteOff);
    gTerminal.pasteBracketed = false;
  }
  if (gTerminal.progressiveKeys) {
    WriteLiteral(ConsoleOutputFd(), kProgressiveOff);
    gTerminal.progressiveKeys = false;
  }
}

void ResetCursorShape() {
  if (!gTerminal.shapeChanged && !gTerminal.cursorHidden) return;
  if (gTerminal.shapeChanged) WriteLiteral(ConsoleOutputFd(), kShapeDefault);
  if (gTerminal.cursorHidden) WriteLiteral(ConsoleOutputFd(), kCursorShow);
  gTerminal.shapeChanged = false;
  gTerminal.cursorHidden = false;
}

}  // namespace kesh::os
