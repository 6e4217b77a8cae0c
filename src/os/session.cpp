#include "os/session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/process.h"
#include "os/signals.h"

namespace kesh::os {

namespace {

// What a waited-for session gives when its window went away before its
// command ended (the command was hung up).
constexpr int kHungUpExitCode = 128 + SIGHUP;

// The command runs under "env -i" with the shell's environment (a tmux window
// would otherwise get the tmux server's), and reports its exit code into the
// FIFO when the shell waits. The window's sh holds the FIFO open for writing
// while it lives (the command itself does not get it), so a window closed
// before the command ended is seen as the writer going away.
std::vector<std::string> WrappedCommand(const SessionRequest& request, const std::string& fifo) {
  std::vector<std::string> cmd{"/usr/bin/env", "-i"};
  cmd.insert(cmd.end(), request.environment.begin(), request.environment.end());
  if (!fifo.empty()) {
    cmd.insert(cmd.end(), {"/bin/sh", "-c", "exec 3>'" + fifo + "'; \"$@\" 3>&-; echo $? >&3", "sh"});
  }
  cmd.insert(cmd.end(), request.argv.begin(), request.argv.end());
  return cmd;
}

std::string Which(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const auto end = dirs.find(':', start);
    std::string candidate = dirs.substr(start, end == std::string::npos ? end : end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// Reads the exit code from the FIFO (fd opened for reading before the
// session started). Until the window's sh opens its end, poll reports
// nothing; once it has closed it again, a read gives end of file.
int WaitForExitCode(int fd, int& exitCode) {
  std::string text;
  bool ended = false;
  while (!ended && text.find('\n') == std::string::npos) {
    if (SignalPending()) return kSessionCancelled;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    char buf[32];
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got > 0)
      text.append(buf, static_cast<std::size_t>(got));
    else if (got == 0 || (errno != EAGAIN && errno != EINTR))
      ended = true;
  }
  exitCode = text.find('\n') == std::string::npos ? kHungUpExitCode : std::atoi(text.c_str());
  return 0;
}

}  // namespace

int StartSession(const SessionRequest& request, int& exitCode) {
  exitCode = 0;
  std::string fifo, dir;
  int reader = -1;
  if (request.wait) {
    char tmpl[] = "/tmp/kesh-session.XXXXXX";
    if (!::mkdtemp(tmpl)) return ErrorFromErrno(errno);
    dir = tmpl;
    fifo = dir + "/exit";
    if (::mkfifo(fifo.c_str(), 0600) != 0 || (reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      const int error = ErrorFromErrno(errno);
      ::unlink(fifo.c_str());
      ::rmdir(dir.c_str());
      return error;
    }
  }
  StartRequest start;
  const std::vector<std::string> command = WrappedCommand(request, fifo);
  const bool inTmux = std::getenv("TMUX") && !Which("tmux").empty();
  if (inTmux) {
    start.program = Which("tmux");
    start.argv = {"tmux", "new-window"};
    if (request.background) start.argv.push_back("-d");
    if (!request.title.empty()) start.argv.insert(start.argv.end(), {"-n", request.title});
    start.argv.push_back("--");
  } else if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
    const char* terminal = std::getenv("TERMINAL");
    start.program = Which(terminal && *terminal ? terminal : "x-terminal-emulator");
    start.argv = {start.program};
    if (!request.title.empty()) start.argv.insert(start.argv.end(), {"-T", request.title});
    start.argv.push_back("-e");
  }
  int err = start.program.empty() ? kErrorNoSessionManager : 0;
  if (!err) {
    start.argv.insert(start.argv.end(), command.begin(), command.end());
    for (char** e = environ; *e; ++e) start.environment.emplace_back(*e);
    ProcessId pid = 0;
    err = StartProcess(start, pid);
    // tmux and most terminals return once the window is open. tmux failing
    // (its server gone) opened none: nothing would ever end the wait.
    if (!err && ReapProcess(pid) != 0 && inTmux) err = kErrorNoSessionManager;
  }
  if (!err && request.wait) err = WaitForExitCode(reader, exitCode);
  if (!fifo.empty()) {
    ::close(reader);
    ::unlink(fifo.c_str());
    ::rmdir(dir.c_str());
  }
  return err;
}

}  // namespace kesh::os
