// Starting, waiting for and killing child programs.
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "os/pipe.h"
#include "os/process.h"
#include "os/signals.h"

namespace kesh::os {
namespace {

StartRequest Shell(const std::string& script) {
  StartRequest r;
  r.program = "/bin/sh";
  r.argv = {"sh", "-c", script};
  r.environment = {"PATH=/usr/bin:/bin"};
  return r;
}

// Runs the script with its standard output on a pipe; returns what it wrote.
std::string Capture(StartRequest request, int* exitCode = nullptr) {
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const int saved = ::dup(1);
  ::dup2(fds[1], 1);
  ProcessId pid = 0;
  const int err = StartProcess(request, pid);
  ::dup2(saved, 1);
  ::close(saved);
  ::close(fds[1]);
  EXPECT_EQ(err, 0);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  const WaitResult r = WaitProcess(pid);
  if (exitCode) *exitCode = r.exitCode;
  return out;
}

TEST(Process, ExitCodesAndSignals) {
  struct Case {
    const char* script;
    WaitOutcome outcome;
    int code;
  } cases[] = {
      {"exit 0", WaitOutcome::Exited, 0},
      {"exit 7", WaitOutcome::Exited, 7},
      {"kill -9 $$", WaitOutcome::Signalled, 128 + 9},
      {"kill -TERM $$", WaitOutcome::Signalled, 128 + 15},
  };
  for (const Case& c : cases) {
    ProcessId pid = 0;
    ASSERT_EQ(StartProcess(Shell(c.script), pid), 0);
    const WaitResult r = WaitProcess(pid);
    EXPECT_EQ(r.outcome, c.outcome) << c.script;
    EXPECT_EQ(r.exitCode, c.code) << c.script;
  }
}

TEST(Process, MissingProgramIsASystemError) {
  StartRequest r = Shell("exit 0");
  r.program = "/nonexistent/program";
  ProcessId pid = 0;
  EXPECT_EQ(StartProcess(r, pid), 2);
  EXPECT_EQ(pid, 0);
}

TEST(Process, ChildGetsOnlyItsHandles) {
  // A descriptor that is not close-on-exec in a free redirection slot and one
  // above the slots: neither may reach the child unless it was given.
  const int opened = ::open("/dev/null", O_RDONLY);
  const int slot = ::fcntl(opened, F_DUPFD_CLOEXEC, 20);
  ::close(opened);
  int free = -1;
  for (int fd = 3; fd <= 9 && free < 0; ++fd)
    if (::fcntl(fd, F_GETFD) < 0) free = fd;
  if (free < 0) GTEST_SKIP() << "no free redirection slot";
  ASSERT_EQ(::dup2(slot, free), free);
  const int high = ::fcntl(slot, F_DUPFD, 40);
  ASSERT_GE(high, 40);
  ::close(slot);
  // What the child sees besides 0, 1, 2 and the directory ls reads (3, or
  // the first free number).
  const auto listing = [](std::vector<int> fds) {
    std::string out;
    for (int fd : fds) out += std::to_string(fd) + "\n";
    return out;
  };
  EXPECT_EQ(Capture(Shell("exec ls /proc/self/fd")), listing({0, 1, 2, 3}));
  StartRequest keep = Shell("exec ls /proc/self/fd");
  keep.keepHandles = {free};
  EXPECT_EQ(Capture(keep), free == 3 ? listing({0, 1, 2, 3, 4}) : listing({0, 1, 2, 3, free}));
  ::close(free);
  ::close(high);
}

TEST(Process, ChildStartsWithDefaultSignalsAndEmptyMask) {
  // Ignored three ways: through the layer (SIGPIPE), behind its back before
  // (SIGUSR2) and after (SIGINT) the first program start read what is ignored.
  IgnoreWriteSignals();
  struct sigaction ignore {
  }, oldInt{}, oldUsr2{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGUSR2, &ignore, &oldUsr2);
  EXPECT_EQ(Capture(Shell("exit 0")), "");
  ::sigaction(SIGINT, &ignore, &oldInt);
  ForgetSignalState();
  sigset_t block, oldMask;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &block, &oldMask);
  // The C library keeps two real-time signals of its own; the others count.
  const std::string status = Capture(Shell("grep -E '^Sig(Blk|Ign)' /proc/self/status"));
  const auto field = [&](const char* name) {
    const auto at = status.find(name);
    return at == std::string::npos ? ~0ULL : std::stoull(status.substr(at + 8, 16), nullptr, 16);
  };
  EXPECT_EQ(field("SigBlk:") & 0xffffffffULL, 0ULL) << status;
  EXPECT_EQ(field("SigIgn:") & 0x7fffffffULL, 0ULL) << status;
  ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGUSR2, &oldUsr2, nullptr);
  ForgetSignalState();
}

TEST(Process, KillProcessTreeEndsGrandchildren) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const int saved = ::dup(1);
  ::dup2(fds[1], 1);
  ProcessId pid = 0;
  const int err = StartProcess(Shell("sleep 100 & echo $!; exec 1>&-; wait"), pid);
  ::dup2(saved, 1);
  ::close(saved);
  ::close(fds[1]);
  ASSERT_EQ(err, 0);
  char buf[32] = {};
  ASSERT_GT(::read(fds[0], buf, sizeof buf - 1), 0);
  ::close(fds[0]);
  const pid_t grandchild = static_cast<pid_t>(std::stol(buf));
  KillProcessTree(pid);
  ReapAfterKill(pid);
  // The grandchild was handed to init (or a subreaper): dead, or a zombie there.
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
    std::string line;
    gone = !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
    if (!gone) ::usleep(10'000);
  }
  EXPECT_TRUE(gone);
}

TEST(Process, PipeHasTheShellsBufferAndStaysOutOfTheSlots) {
  Handle r = -1, w = -1;
  ASSERT_EQ(CreatePipe(r, w), 0);
  EXPECT_GE(r, 10);
  EXPECT_GE(w, 10);
  EXPECT_EQ(::fcntl(w, F_GETPIPE_SZ), kPipeBufferSize);
  EXPECT_TRUE(::fcntl(r, F_GETFD) & FD_CLOEXEC);
  ::close(r);
  ::close(w);
}

}  // namespace
}  // namespace kesh::os
