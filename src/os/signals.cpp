// Signal handlers that only record what arrived; the shell acts at safe points.
#include "os/signals.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/console.h"
#include "os/files.h"
#include "os/process_info.h"
#include "os/replace_file.h"
#include "os/shared_objects.h"
#include "os/terminal.h"

namespace kesh::os {
namespace {

volatile std::sig_atomic_t gCtrlC = 0, gCtrlBreak = 0, gKill = 0, gHangup = 0, gResized = 0;
// Set with gResized; taken by the key reader that waits for it.
volatile std::sig_atomic_t gResizeWake = 0;

// The break signals are held in two steps: BlockBreakSignals only marks them
// held, at no cost; one that arrives while they are held is blocked in the
// kernel from its handler on (by the mask the handler returns to) and sent
// again, so it waits, pending, until UnblockBreakSignals lets it in. Holding
// and arming around every command thus costs a system call only when a
// signal really came.
volatile std::sig_atomic_t gHeld = 0;
volatile std::sig_atomic_t gKernelBlocked = 1;  // unknown at first: the first unblock is real
// Every signal other than the break signals is known to be unblocked (so a
// program started now needs no mask set).
volatile std::sig_atomic_t gOthersUnblocked = 0;

// While a wait for a child runs (WaitForChildOrBreak), a break signal's
// handler leaves by a jump back to it, so that one arriving just before the
// wait began cannot leave the shell waiting for the child's end. The bits
// are the signals whose handlers the jump left (still blocked by then).
sigjmp_buf gWaitJump;
volatile std::sig_atomic_t gJumpOnBreak = 0;
volatile std::sig_atomic_t gJumpedSignals = 0;
volatile pid_t gJumpThread = 0;  // the thread that waits (its helpers block every signal anyway)

bool IsBreakSignal(int sig) { return sig == SIGINT || sig == SIGQUIT || sig == SIGTERM; }

// The descriptor of the write under way (-1: none) and whether a break made
// it non-blocking (see BreakableWrite).
volatile std::sig_atomic_t gWriteFd = -1;
volatile std::sig_atomic_t gWriteMadeNonBlocking = 0;

// Called from the handler too: only async-signal-safe calls, errno kept.
void EndArmedWrite() {
  const int fd = gWriteFd;
  if (fd < 0 || gWriteMadeNonBlocking) return;
  const int savedErrno = errno;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0)
    gWriteMadeNonBlocking = 1;
  errno = savedErrno;
}

void AddBreakSignals(sigset_t& set) {
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGTERM);
}

// Set while a program is started by a child that shares our memory: the id
// of the shell, so a handler can tell that it runs in the child.
volatile std::sig_atomic_t gSpawnParent = 0;

// In the starting child the shell's state must stay untouched: the signal
// gets its default action there, as it would in the program.
bool DefaultInSpawnedChild(int sig) {
  if (gSpawnParent == 0 || ::getpid() == gSpawnParent) return false;
  ::signal(sig, SIG_DFL);
  ::kill(::getpid(), sig);  // not raise: the child shares the shell's thread data
  return true;
}

void OnSignal(int sig) {
  switch (sig) {
    case SIGINT: gCtrlC = 1; break;
    case SIGQUIT: gCtrlBreak = 1; break;
    case SIGTERM: gKill = 1; break;
    case SIGHUP: gHangup = 1; break;
    case SIGWINCH:
      gResized = 1;
      gResizeWake = 1;
      return;
    default: return;
  }
  // A break also ends a write that has not begun to wait yet.
  if (!gHeld) EndArmedWrite();
}

// A crash must not leave the terminal in raw mode: restore it, then let the
// default action run.
void OnFatalSignal(int sig) {
  if (DefaultInSpawnedChild(sig)) return;
  RestoreTerminalFromSignal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// What this process last installed for each signal and whether the break
// signals are blocked, so that arming and holding around every command cost
// no system call when nothing changes. Code that changes dispositions or the
// mask behind these functions' back calls ForgetSignalState.
using Handler = void (*)(int);
Handler gRouted[NSIG] = {};
bool gRoutedKnown[NSIG] = {};

// The signals ignored, read from the kernel's status of this process
// ("SigIgn:", one bit per signal) when the shell first starts a program and
// again after ForgetSignalState: those the shell never set itself are as it
// inherited them (or as an interpreter left them). Nothing when it cannot be
// read (then every signal counts as possibly ignored).
std::optional<std::uint64_t> ReadIgnoredSignals() {
  // One read: the line sits in the first kilobyte or two.
  std::string status(8192, '\0');
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const ssize_t got = ::read(fd, status.data(), status.size() - 1);
  ::close(fd);
  status.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  const std::size_t at = status.find("\nSigIgn:");
  if (at == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const unsigned long long bits = std::strtoull(status.c_str() + at + 8, &end, 16);
  if (end == status.c_str() + at + 8) return std::nullopt;
  return static_cast<std::uint64_t>(bits);
}

struct IgnoredSnapshot {
  bool taken = false;
  std::optional<std::uint64_t> mask;
};
IgnoredSnapshot gIgnored;

std::optional<std::uint64_t> InheritedIgnored() {
  if (!gIgnored.taken) gIgnored = IgnoredSnapshot{true, ReadIgnoredSignals()};
  return gIgnored.mask;
}

void OnBreakSignal(int sig, siginfo_t*, void* context) {
  if (DefaultInSpawnedChild(sig)) return;
  if (gHeld && IsBreakSignal(sig)) {
    AddBreakSignals(static_cast<ucontext_t*>(context)->uc_sigmask);
    gKernelBlocked = 1;
    ::raise(sig);  // blocked while this handler runs, so it stays pending
    return;
  }
  const bool jump = gJumpOnBreak && (IsBreakSignal(sig) || sig == SIGHUP) && ::gettid() == gJumpThread;
  if (jump) gJumpedSignals = gJumpedSignals | (1 << sig);
  OnSignal(sig);
  if (jump && gJumpOnBreak) {
    gJumpOnBreak = 0;
    siglongjmp(gWaitJump, 1);
  }
}

// SIGPIPE and SIGXFSZ are caught by a handler that does nothing rather than
// ignored: the write still fails (EPIPE, EFBIG) instead of ending the shell,
// and a program starts with them at their default without a call in the
// starting child (a new program keeps ignored signals, not caught ones).
void OnWriteSignal(int) {}

void Route(int sig, void (*handler)(int)) {
  if (gRoutedKnown[sig] && gRouted[sig] == handler) return;
  gRouted[sig] = handler;
  gRoutedKnown[sig] = true;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: blocking reads return with EINTR
  if (handler == OnSignal) {
    sa.sa_sigaction = OnBreakSignal;
    sa.sa_flags |= SA_SIGINFO;
  } else {
    sa.sa_handler = handler;
    if (handler == OnWriteSignal) sa.sa_flags |= SA_RESTART;  // one sent by kill ends no wait
  }
  ::sigaction(sig, &sa, nullptr);
}

void InstallFatal(int sig) {
  struct sigaction sa, old;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  if (::sigaction(sig, &sa, &old) != 0) return;
  // A handler someone installed before us (the sanitizers, the segment
  // guard) is put back: one call in the common case instead of two.
  if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) ::sigaction(sig, &old, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) Route(sig, OnSignal);
  IgnoreWriteSignals();
  detail::InstallBusErrorGuard();  // passes any other bus error on as a crash
  // Window sizes, terminal modes and the terminal's job-control stops exist
  // only with a terminal: a shell without one (no terminal on its handles and
  // no controlling terminal to open: a pipe's side under a service, a cron
  // job's script) has nothing to resize or restore and nothing stops it, and
  // the programs it starts then need no ignored signal set back.
  if (ConsoleIsTerminal() || StandardHandleIsConsole(0)) {
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) Route(sig, SIG_IGN);
    InstallTerminalSignalHandlers();
  }
}

void InstallTerminalSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Route(SIGWINCH, OnSignal);
  for (int sig : {SIGSEGV, SIGFPE, SIGILL, SIGABRT}) InstallFatal(sig);
}

void IgnoreWriteSignals() {
  for (int sig : {SIGPIPE, SIGXFSZ}) Route(sig, OnWriteSignal);
}

void ForgetSignalState() {
  for (bool& known : gRoutedKnown) known = false;
  gIgnored.taken = false;
  gKernelBlocked = 1;
  gOthersUnblocked = 0;
}

void ForgetSignalsOfParent() {
  for (volatile std::sig_atomic_t* flag : {&gCtrlC, &gCtrlBreak, &gKill, &gHangup, &gResized, &gResizeWake}) *flag = 0;
  gWriteFd = -1;
  gWriteMadeNonBlocking = 0;
  gHeld = 0;
  // The dispositions are this shell's own handlers (or, after an embedded
  // interpreter, unknown ones the next routing replaces); the mask a program
  // starts with is empty.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  gKernelBlocked = 0;
  gOthersUnblocked = 1;
}

bool SignalMaskEmpty() { return gOthersUnblocked && !gKernelBlocked; }

void NoteInheritedIgnores() { InheritedIgnored(); }

void SignalsIgnoredNow(sigset_t& out) {
  sigemptyset(&out);
  const std::optional<std::uint64_t> inherited = InheritedIgnored();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP || (sig >= 32 && sig < SIGRTMIN)) continue;  // the C library's own
    bool ignored = false;
    if (gRoutedKnown[sig])
      ignored = gRouted[sig] == SIG_IGN;
    else
      ignored = !inherited || (sig <= 64 && ((*inherited >> (sig - 1)) & 1));
    if (ignored) sigaddset(&out, sig);
  }
}

void MarkSpawnParent(bool on) {
  gSpawnParent = on ? static_cast<std::sig_atomic_t>(OwnProcessId()) : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void BlockBreakSignals() {
  gHeld = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void UnblockBreakSignals() {
  gHeld = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!gKernelBlocked) return;
  gKernelBlocked = 0;
  sigset_t set, before;
  sigemptyset(&set);
  AddBreakSignals(set);
  ::sigprocmask(SIG_UNBLOCK, &set, &before);  // what waited is handled now
  for (int sig : {SIGINT, SIGQUIT, SIGTERM}) sigdelset(&before, sig);
  gOthersUnblocked = sigisemptyset(&before) ? 1 : 0;
}

int WaitForChildOrBreak(int pid, siginfo_t& info, int options) {
  if (sigsetjmp(gWaitJump, 0) != 0) {
    // Left a handler by the jump: the signals it handled are still blocked.
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
      if (gJumpedSignals & (1 << sig)) sigaddset(&set, sig);
    gJumpedSignals = 0;
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    errno = EINTR;
    return -1;
  }
  gJumpedSignals = 0;
  gJumpThread = static_cast<pid_t>(OwnProcessId());  // the waiting thread is the process's first
  gJumpOnBreak = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  long result = -1;
  if (SignalPending())
    errno = EINTR;
  else  // the system call itself: a jump must not leave the C library's wrapper half done
    result = ::syscall(SYS_waitid, P_PID, static_cast<id_t>(pid), &info, options, nullptr);
  gJumpOnBreak = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return static_cast<int>(result);
}

void IgnoreBreakSignals(bool ignore) {
  // Asked before every command: nothing to do when all three are routed so.
  const Handler wanted = ignore ? SIG_IGN : OnSignal;
  const auto routed = [wanted](int sig) { return gRoutedKnown[sig] && gRouted[sig] == wanted; };
  if (routed(SIGINT) && routed(SIGQUIT) && routed(SIGTERM)) return;
  for (int sig : {SIGINT, SIGQUIT, SIGTERM}) Route(sig, wanted);
}

void IgnoreInterruptSignals(bool ignore) {
  for (int sig : {SIGINT, SIGQUIT}) Route(sig, ignore ? SIG_IGN : OnSignal);
}

BreakSignal TakePendingSignal() {
  if (gKill) {
    gKill = 0;
    return BreakSignal::Kill;
  }
  if (gHangup) {
    gHangup = 0;
    return BreakSignal::Hangup;
  }
  if (gCtrlBreak) {
    gCtrlBreak = 0;
    gCtrlC = 0;
    return BreakSignal::CtrlBreak;
  }
  if (gCtrlC) {
    gCtrlC = 0;
    return BreakSignal::CtrlC;
  }
  return BreakSignal::None;
}

bool SignalPending() { return gCtrlC || gCtrlBreak || gKill || gHangup; }

BreakableWrite::BreakableWrite(int fd) : fd_(fd) {
  gWriteFd = fd;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!gHeld && SignalPending()) EndArmedWrite();  // noted before the write began
}

BreakableWrite::~BreakableWrite() {
  gWriteFd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!gWriteMadeNonBlocking) return;
  gWriteMadeNonBlocking = 0;
  const int savedErrno = errno;
  if (const int flags = ::fcntl(fd_, F_GETFL); flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  errno = savedErrno;
}

bool BreakableWrite::EndedByBreak() const { return gWriteMadeNonBlocking != 0; }

int TakeInterrupt() {
  if (gKill || gHangup) return 0;
  const int signal = gCtrlBreak ? SIGQUIT : gCtrlC ? SIGINT : 0;
  gCtrlBreak = 0;
  gCtrlC = 0;
  return signal;
}

namespace {

int WaitReady(int fd, short events, int timeoutMs, bool wakeOnResize) {
  sigset_t block, old;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
  ::sigprocmask(SIG_BLOCK, &block, &old);
  // While breaks are held, a break recorded earlier waits too, and the wait
  // lets none in.
  const bool held = gHeld || sigismember(&old, SIGINT) == 1;
  sigset_t during = old;
  if (gHeld) AddBreakSignals(during);
  int result = -1;
  for (;;) {
    if (!held && SignalPending()) break;
    if (wakeOnResize && gResizeWake) {
      result = 2;
      break;
    }
    struct pollfd p {
      fd, events, 0
    };
    struct timespec limit {
      timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000
    };
    // The signals are let through only while ppoll waits.
    const int r = ::ppoll(&p, 1, timeoutMs < 0 ? nullptr : &limit, &during);
    if (r > 0) {
      result = 1;
      break;
    }
    if (r == 0) {
      result = 0;
      break;
    }
    if (errno != EINTR) {
      result = 1;
      break;
    }  // let the read report the error
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

}  // namespace

int WaitReadable(int fd, int timeoutMs) { return WaitReady(fd, POLLIN, timeoutMs, false); }

int WaitReadable(int fd, int timeoutMs, bool wakeOnResize) { return WaitReady(fd, POLLIN, timeoutMs, wakeOnResize); }

int WaitWritable(int fd, int timeoutMs) { return WaitReady(fd, POLLOUT, timeoutMs, false); }

bool TakeResizeWake() {
  if (!gResizeWake) return false;
  gResizeWake = 0;
  return true;
}

bool TakeWindowSizeChange() {
  if (!gResized) return false;
  gResized = 0;
  return true;
}

}  // namespace kesh::os

#include <unistd.h>

namespace kesh::os {

void EndProcessNow(int code) {
  RemovePendingTemporaries();
  ::_exit(code);
}

namespace {

[[noreturn]] void EndBySignal(int sig) {
  RemovePendingTemporaries();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

}  // namespace

void EndByBreakSignal(BreakSignal which) { EndBySignal(which == BreakSignal::CtrlBreak ? SIGQUIT : SIGINT); }

static_assert(kClosedPipeStatus == 128 + SIGPIPE);

void EndByWriteSignal() { EndBySignal(SIGPIPE); }

}  // namespace kesh::os
