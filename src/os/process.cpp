// Program start (a vfork-style start: no page-table copy; spawn.h),
// waiting (a break ends the wait), killing process trees, and the terminal hand-over
// of job control.
#include "os/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/files.h"
#include "os/signals.h"
#include "os/spawn.h"

namespace kesh::os {

namespace {

struct JobState {
  bool enabled = false;
  int tty = -1;         // our own copy of the terminal, close-on-exec
  pid_t lineGroup = 0;  // process group of the running command line
  bool terminalGiven = false;
  termios shellModes{};
};
JobState& Jobs() {
  static JobState state;
  return state;
}

bool GroupAlive(pid_t group) { return group > 0 && ::kill(-group, 0) == 0; }

// Descriptors 3 to 9 are the shell's redirection slots; the child keeps only
// those it was given. Everything from 10 up belongs to the shell.
void AddDescriptorActions(posix_spawn_file_actions_t& actions, const StartRequest& request) {
  for (int fd = 3; fd <= 9; ++fd) {
    if (std::find(request.keepHandles.begin(), request.keepHandles.end(), fd) != request.keepHandles.end()) continue;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) posix_spawn_file_actions_addclose(&actions, fd);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 10);
  if (request.detached) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
}

std::vector<char*> PointersTo(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const auto& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// A program in the shell's session: the shell's own start (spawn.h). Returns
// the errno of a failed start.
// Handles 3 to 9 the program keeps, in order.
std::vector<int> KeptSlots(const StartRequest& request) {
  std::vector<int> keep;
  for (const int fd : request.keepHandles)
    if (fd >= 3 && fd <= 9) keep.push_back(fd);
  std::sort(keep.begin(), keep.end());
  return keep;
}

int SpawnAttached(const StartRequest& request, bool control, pid_t group, pid_t& child) {
  const std::vector<char*> argv = PointersTo(request.argv), envp = PointersTo(request.environment);
  const std::vector<int> keep = KeptSlots(request);
  detail::SpawnPlan plan;
  plan.program = request.program.c_str();
  plan.argv = argv.data();
  plan.envp = envp.data();
  plan.processGroup = control ? group : -1;
  plan.terminal = control && group == 0 ? Jobs().tty : -1;
  plan.keep = keep;
  SignalsIgnoredNow(plan.resetToDefault);
  plan.emptyMask = !SignalMaskEmpty();
  return detail::SpawnProgram(plan, child);
}

// One posix_spawn (a detached program: new session, handles on /dev/null);
// returns its errno.
int Spawn(const StartRequest& request, bool control, pid_t group, pid_t& child) {
  if (!request.detached) return SpawnAttached(request, control, group, child);
  JobState& jobs = Jobs();
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (control) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, group);
  }
  if (request.detached) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Before the descriptor actions, which close the shell's copy of the terminal.
  if (control && group == 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, jobs.tty);
  AddDescriptorActions(actions, request);

  const std::vector<char*> argv = PointersTo(request.argv), envp = PointersTo(request.environment);

  const int err = ::posix_spawn(&child, request.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return err;
}

}  // namespace

// A detached program is started by a short-lived middle process, so that it
// belongs to init from the start and never stays behind as this shell's
// zombie. The middle process sends back the program's id (or minus errno).
int StartOrphan(const StartRequest& request, ProcessId& pid) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return ErrorFromErrno(errno);
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int err = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return ErrorFromErrno(err);
  }
  if (middle == 0) {
    ::close(fds[0]);
    pid_t child = 0;
    const int err = Spawn(request, false, 0, child);
    const long long value = err ? -static_cast<long long>(err) : static_cast<long long>(child);
    [[maybe_unused]] const ssize_t sent = ::write(fds[1], &value, sizeof value);
    ::_exit(0);
  }
  ::close(fds[1]);
  long long value = -EIO;
  ssize_t got = 0;
  do got = ::read(fds[0], &value, sizeof value);
  while (got < 0 && errno == EINTR);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof value)) return ErrorFromErrno(EIO);
  if (value < 0)
    return static_cast<int>(-value) == ENOEXEC ? kErrorBadExeFormat : ErrorFromErrno(static_cast<int>(-value));
  pid = value;
  return 0;
}

int StartProcess(const StartRequest& request, ProcessId& pid) {
  if (request.detached) return StartOrphan(request, pid);
  pid = 0;
  JobState& jobs = Jobs();
  const bool control = request.jobControl && jobs.enabled && !request.detached && jobs.tty >= 0;
  pid_t group = 0;
  if (control && GroupAlive(jobs.lineGroup)) group = jobs.lineGroup;
  if (control && !jobs.terminalGiven) ::tcgetattr(jobs.tty, &jobs.shellModes);

  pid_t child = 0;
  int err = Spawn(request, control, group, child);
  if (err == EPERM && control && group != 0) {
    // The line's group ended between the check and the start: a new one.
    group = 0;
    err = Spawn(request, control, group, child);
  }
  if (err == ENOEXEC) {
    // An executable text file without "#!": /bin/sh runs it, as the
    // system's own program start (execvp) does.
    StartRequest shell = request;
    shell.program = "/bin/sh";
    shell.argv = {"/bin/sh", request.program};
    shell.argv.insert(shell.argv.end(), request.argv.begin() + (request.argv.empty() ? 0 : 1), request.argv.end());
    err = Spawn(shell, control, group, child);
  }
  if (err != 0) return err == ENOEXEC ? kErrorBadExeFormat : ErrorFromErrno(err);

  if (control) {
    // The same steps the child took, so neither side depends on who runs first.
    const pid_t target = group ? group : child;
    ::setpgid(child, target);
    if (group == 0) {
      jobs.lineGroup = child;
      ::tcsetpgrp(jobs.tty, child);
      jobs.terminalGiven = true;
    }
  }
  pid = child;
  return 0;
}

int BecomeProgram(const StartRequest& request) {
  const std::vector<char*> argv = PointersTo(request.argv), envp = PointersTo(request.environment);
  sigset_t all, before, none, reset;
  sigfillset(&all);
  sigemptyset(&none);
  ::sigprocmask(SIG_BLOCK, &all, &before);
  // The descriptors the program must not get are marked to go with the old
  // image (not closed: a start that fails goes on as this shell).
  const bool marked = detail::CloseUnkeptHandles(KeptSlots(request), CLOSE_RANGE_CLOEXEC);
  int err = marked ? 0 : errno;
  if (marked) {
    SignalsIgnoredNow(reset);
    struct sigaction byDefault {
    }, ignore{};
    byDefault.sa_handler = SIG_DFL;
    ignore.sa_handler = SIG_IGN;
    for (int sig = 1; sig < NSIG; ++sig)
      if (sigismember(&reset, sig) == 1) ::sigaction(sig, &byDefault, nullptr);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(request.program.c_str(), argv.data(), envp.data());
    err = errno;
    if (err == ENOEXEC) {
      // An executable text file without "#!": /bin/sh runs it, as StartProcess does.
      std::vector<std::string> shellArgv{"/bin/sh", request.program};
      shellArgv.insert(shellArgv.end(), request.argv.begin() + (request.argv.empty() ? 0 : 1), request.argv.end());
      const std::vector<char*> shellPointers = PointersTo(shellArgv);
      ::execve("/bin/sh", shellPointers.data(), envp.data());
      err = errno;
    }
    ::sigprocmask(SIG_BLOCK, &all, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
      if (sigismember(&reset, sig) == 1) ::sigaction(sig, &ignore, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return err == ENOEXEC ? kErrorBadExeFormat : ErrorFromErrno(err);
}

WaitResult WaitProcess(ProcessId id, bool keepZombie, bool interruptible) {
  const auto pid = static_cast<pid_t>(id);
  // A wait a break may cut short only looks (WNOWAIT), so that no end is
  // lost to a break that lands as the wait returns; a zombie asked not to
  // be kept is reaped once its end is known.
  const bool look = keepZombie || interruptible;
  const int options = WEXITED | WSTOPPED | (look ? WNOWAIT : 0);
  WaitResult result;
  for (;;) {
    siginfo_t info{};
    const int got = interruptible ? WaitForChildOrBreak(pid, info, options)
                                  : static_cast<int>(::waitid(P_PID, static_cast<id_t>(pid), &info, options));
    if (got < 0 && errno == ECHILD) {
      result.outcome = WaitOutcome::Exited;
      break;
    }
    if (got == 0 && info.si_pid == pid) {
      if (info.si_code == CLD_EXITED) {
        result.outcome = WaitOutcome::Exited;
        result.exitCode = info.si_status;
        break;
      }
      if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) {
        result.outcome = WaitOutcome::Signalled;
        result.signal = info.si_status;
        result.exitCode = 128 + info.si_status;
        break;
      }
      // Stopped (Ctrl+Z, or a read from the terminal before it was handed
      // over): there is no job control to return to, so it goes on at once.
      const pid_t group = ::getpgid(pid);
      if (group > 0 && group != ::getpgrp())
        ::kill(-group, SIGCONT);
      else
        ::kill(pid, SIGCONT);
      continue;
    }
    if (interruptible && SignalPending()) {
      result.outcome = WaitOutcome::Interrupted;
      return result;
    }
  }
  if (look && !keepZombie) ReapProcess(id);
  return result;
}

int ReapProcess(ProcessId pid) {
  int status = 0;
  while (::waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

bool TryReapProcess(ProcessId pid, int& exitCode) {
  int status = 0;
  const pid_t r = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (r != static_cast<pid_t>(pid)) return r < 0 && errno == ECHILD;
  exitCode = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return true;
}

void EnableJobControl(bool on) {
  JobState& jobs = Jobs();
  if (on && jobs.tty < 0 && ::isatty(0) && ::tcgetpgrp(0) == ::getpgrp()) jobs.tty = ::fcntl(0, F_DUPFD_CLOEXEC, 10);
  jobs.enabled = on && jobs.tty >= 0;
}

bool JobControlEnabled() { return Jobs().enabled; }

void ReclaimTerminal() {
  JobState& jobs = Jobs();
  jobs.lineGroup = 0;
  if (!jobs.terminalGiven) return;
  jobs.terminalGiven = false;
  ::tcsetpgrp(jobs.tty, ::getpgrp());
  ::tcsetattr(jobs.tty, TCSADRAIN, &jobs.shellModes);
}

bool PassOnBreak(int signal) {
  if (!IsBreakSignalNumber(signal)) return false;
  ::raise(signal);
  return true;
}

bool IsBreakSignalNumber(int signal) { return signal == SIGINT || signal == SIGQUIT; }

bool SharesTerminalInterrupts() {
  if (Jobs().enabled) return false;
  for (int fd = 0; fd <= 2; ++fd)
    if (StandardHandleIsConsole(fd)) return ::tcgetpgrp(fd) == ::getpgrp();
  return false;
}

}  // namespace kesh::os

namespace kesh::os {

LineGroupJoin PrepareLineGroup(bool jobControl) {
  JobState& jobs = Jobs();
  LineGroupJoin join;
  join.control = jobControl && jobs.enabled && jobs.tty >= 0;
  if (!join.control) return join;
  if (GroupAlive(jobs.lineGroup)) join.group = static_cast<ProcessId>(jobs.lineGroup);
  if (!jobs.terminalGiven) ::tcgetattr(jobs.tty, &jobs.shellModes);
  join.tty = jobs.tty;
  return join;
}

void JoinLineGroup(ProcessId child, const LineGroupJoin& join) {
  if (!join.control) return;
  const auto pid = static_cast<pid_t>(child);
  auto group = static_cast<pid_t>(join.group);
  // Both sides take the same steps, so neither depends on who runs first; a
  // line group that ended meanwhile gives way to a new one.
  if (child == 0) {
    if (::setpgid(0, group) != 0 && group != 0) {
      group = 0;
      ::setpgid(0, 0);
    }
    if (group == 0) ::tcsetpgrp(join.tty, ::getpid());
    return;
  }
  if (::setpgid(pid, group ? group : pid) != 0 && group != 0) {
    group = 0;
    ::setpgid(pid, pid);
  }
  if (group != 0) return;
  JobState& jobs = Jobs();
  jobs.lineGroup = pid;
  ::tcsetpgrp(jobs.tty, pid);
  jobs.terminalGiven = true;
}

void ForgetJobControl() { Jobs() = JobState{}; }

}  // namespace kesh::os
