#include "os/spawn.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "os/signals.h"

namespace kesh::os::detail {
namespace {

struct ChildContext {
  const SpawnPlan* plan;
  volatile int error;  // written by the child before it ends, read after
};

// The child runs here until the program replaces it; the shell waits
// meanwhile (CLONE_VFORK), so one stack serves every start.
alignas(64) std::array<std::byte, 64 * 1024> gChildStack;

// The child runs on a stack of its own that the sanitizers know nothing of:
// nothing it runs is instrumented (a sanitizer would take that stack for a
// corrupted one).
#define KESH_CHILD_CODE __attribute__((no_sanitize("address", "undefined")))

}  // namespace

// The shell's own descriptors are close-on-exec already, but one it
// inherited or a redirection slot is not.
KESH_CHILD_CODE bool CloseUnkeptHandles(std::span<const int> keep, unsigned flags) {
  unsigned first = 3;
  bool done = true;
  for (const int fd : keep) {
    if (fd < static_cast<int>(first)) continue;
    if (static_cast<unsigned>(fd) > first)
      done = ::close_range(first, static_cast<unsigned>(fd) - 1, flags) == 0 && done;
    first = static_cast<unsigned>(fd) + 1;
  }
  if (::close_range(first, ~0U, flags) == 0) return done;
  if (errno != ENOSYS || flags != 0) return false;
  for (unsigned fd = first; fd < 1024; ++fd) ::close(static_cast<int>(fd));
  return done;
}

namespace {

// Only calls that touch nothing but the kernel: the memory is the shell's.
[[noreturn]] KESH_CHILD_CODE void Fail(ChildContext& context) {
  context.error = errno != 0 ? errno : EINVAL;
  ::_exit(127);
}

KESH_CHILD_CODE int ChildMain(void* argument) {
  ChildContext& context = *static_cast<ChildContext*>(argument);
  const SpawnPlan& plan = *context.plan;
  if (plan.processGroup >= 0) {
    if (::setpgid(0, plan.processGroup) != 0) Fail(context);
    // Signals are still the shell's here: SIGTTOU is ignored, so a child of a
    // background shell may take the terminal.
    if (plan.processGroup == 0 && plan.terminal >= 0 && ::tcsetpgrp(plan.terminal, ::getpid()) != 0) Fail(context);
  }
  CloseUnkeptHandles(plan.keep);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&plan.resetToDefault, sig) == 1) ::sigaction(sig, &byDefault, nullptr);
  if (plan.emptyMask) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
  }
  ::execve(plan.program, plan.argv, plan.envp);
  Fail(context);
}

}  // namespace

int SpawnProgram(const SpawnPlan& plan, pid_t& child) {
  ChildContext context{&plan, 0};
  MarkSpawnParent(true);
  const pid_t pid =
      ::clone(ChildMain, gChildStack.data() + gChildStack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &context);
  const int cloneError = errno;
  MarkSpawnParent(false);
  if (pid < 0) return cloneError;
  if (context.error != 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return context.error;
  }
  child = pid;
  return 0;
}

}  // namespace kesh::os::detail
