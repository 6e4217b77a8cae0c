// Signals: Ctrl+C is SIGINT, Ctrl+Break SIGQUIT, the kill signal SIGTERM,
// the terminal going away SIGHUP. The handlers only set flags; the shell acts
// on them at safe points (see core/breaks.h).
#pragma once
#include <csignal>
#include <cstdint>

namespace kesh::os {

enum class BreakSignal { None = 0, CtrlC = 1, Kill = 3, CtrlBreak = 4, Hangup = 5 };

// Installs the flag-setting handlers (without SA_RESTART, so blocking reads
// return) and ignores SIGTTOU, SIGTTIN, SIGTSTP, SIGPIPE and SIGXFSZ.
void InstallSignalHandlers();
// The handlers that matter only with a terminal (window size, and putting the
// terminal back before a crash ends the shell): set once the console or the
// keyboard turns out to be one.
void InstallTerminalSignalHandlers();
// A write into a closed pipe or past the file-size limit fails with EPIPE or
// EFBIG instead of killing the shell: SIGPIPE and SIGXFSZ caught by a handler
// that does nothing (so a program started starts with them at their default,
// with no call to set them back), as good as ignored for the shell. The first
// thing a shell does, since sizing its segments may pass the limit already.
void IgnoreWriteSignals();
// Block or unblock delivery of Ctrl+C, Ctrl+Break and kill.
// After dispositions or the mask were changed by other means (an embedded
// interpreter's handlers): the next calls below then act in full, and what is
// ignored is read again before the next program starts.
void ForgetSignalState();
// In a copy made by fork: no signal of the parent's is pending or held.
void ForgetSignalsOfParent();
void BlockBreakSignals();
void UnblockBreakSignals();
// Whether the signal mask is known to be empty now (a program started now
// then needs none set).
bool SignalMaskEmpty();
// Waits for the child pid to change state as waitid does (P_PID, options,
// blocking), but a Ctrl+C, Ctrl+Break, kill or hang-up ends the wait with -1
// and EINTR, one that arrived just before the wait began too.
int WaitForChildOrBreak(int pid, siginfo_t& info, int options);
// Ignore, or route to the flag handler, the three break signals.
void IgnoreBreakSignals(bool ignore);
// Ignore, or route to the flag handler, Ctrl+C and Ctrl+Break only (/S).
void IgnoreInterruptSignals(bool ignore);
// The signal that arrived since the last call, and clears it. A kill or
// hang-up outranks Ctrl+C and Ctrl+Break that arrived with it.
BreakSignal TakePendingSignal();
bool SignalPending();
// Takes a pending Ctrl+C (SIGINT) or Ctrl+Break (SIGQUIT) and returns its
// signal number; 0, taking nothing, when none is pending or a kill or
// hang-up is (those are never put off).
int TakeInterrupt();
// Waits until fd can be read (timeoutMs < 0: no limit). A break that arrives
// before or during the wait cuts it short, unless breaks are held: the check
// and the wait are one step, so a signal can never slip in between. 1 readable, 0 timed out,
// -1 a break (or hang-up) is pending.
int WaitReadable(int fd, int timeoutMs);
// The same, and with wakeOnResize 2 once the window changed its size (see
// TakeResizeWake).
int WaitReadable(int fd, int timeoutMs, bool wakeOnResize);
// Waits, the same way, until fd can take a write.
int WaitWritable(int fd, int timeoutMs);
// Around one write into fd that may wait (a full pipe or socket): a break
// that arrives while it lives, or was noted before and not yet acted on,
// makes fd non-blocking, so a write that has not begun to wait returns at
// once (EAGAIN, or what fit) instead of sleeping until a second break; a
// write already waiting ends with EINTR as ever. The flags are put back at
// the end. While breaks are held nothing changes. (The flag is the open
// file's, shared with other holders of the pipe, but only for the moment
// until the break is acted on.)
class BreakableWrite {
 public:
  explicit BreakableWrite(int fd);
  ~BreakableWrite();
  BreakableWrite(const BreakableWrite&) = delete;
  BreakableWrite& operator=(const BreakableWrite&) = delete;
  // Whether a break made fd non-blocking (an EAGAIN then is the break's).
  bool EndedByBreak() const;

 private:
  int fd_;
};
// True once after a size change that a wait with wakeOnResize was to notice.
bool TakeResizeWake();
// True once after the terminal window changed its size.
bool TakeWindowSizeChange();
// Ends this process by the given break signal (Ctrl+C: SIGINT, Ctrl+Break:
// SIGQUIT) with its default action, so the parent sees how it ended.
[[noreturn]] void EndByBreakSignal(BreakSignal which);
// The status of a process SIGPIPE ended, as ErrorLevel shows it (128 + 13).
inline constexpr int kClosedPipeStatus = 141;
// Ends this process by SIGPIPE with its default action (the way a program
// writing into a closed pipe ends).
[[noreturn]] void EndByWriteSignal();
// For a program started by a child that shares this process's memory until
// the program runs (see spawn.h): the signals set to "ignore" now, the shell's
// own and those it inherited, which the child sets back to the default (a
// caught signal is set back by the program start itself).
void SignalsIgnoredNow(sigset_t& out);
// Reads those inherited ignores now, unless known: a copy made by fork
// afterwards knows them too (they are its own as well).
void NoteInheritedIgnores();
// While on, one of the shell's handlers entered in such a child gives the
// signal its default action there instead of touching the shell's state.
void MarkSpawnParent(bool on);
// Ends this process at once (no clean-up of the language run time).
[[noreturn]] void EndProcessNow(int code);

}  // namespace kesh::os
