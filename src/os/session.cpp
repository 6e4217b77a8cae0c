#include "os/session.h"

#include <cerrno>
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

// The command runs under "env -i" with the shell's environment (a tmux window
// would otherwise get the tmux server's), and reports its exit code into the
// FIFO when the shell waits.
std::vector<std::string> WrappedCommand(const SessionRequest& request, const std::string& fifo) {
  std::vector<std::string> cmd{"/usr/bin/env", "-i"};
  cmd.insert(cmd.end(), request.environment.begin(), request.environment.end());
  if (!fifo.empty()) {
    cmd.insert(cmd.end(), {"/bin/sh", "-c", "\"$@\"; echo $? > '" + fifo + "'", "sh"});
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

int WaitForExitCode(const std::string& fifo, int& exitCode) {
  const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(errno);
  std::string text;
  int result = 0;
  for (;;) {
    if (SignalPending()) {
      result = kSessionCancelled;
      break;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    char buf[32];
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got > 0) text.append(buf, static_cast<std::size_t>(got));
    if (text.find('\n') != std::string::npos) break;
  }
  ::close(fd);
  exitCode = std::atoi(text.c_str());
  return result;
}

}  // namespace

int StartSession(const SessionRequest& request, int& exitCode) {
  exitCode = 0;
  std::string fifo, dir;
  if (request.wait) {
    char tmpl[] = "/tmp/kesh-session.XXXXXX";
    if (!::mkdtemp(tmpl)) return ErrorFromErrno(errno);
    dir = tmpl;
    fifo = dir + "/exit";
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
      ::rmdir(dir.c_str());
      return ErrorFromErrno(errno);
    }
  }
  StartRequest start;
  const std::vector<std::string> command = WrappedCommand(request, fifo);
  if (std::getenv("TMUX") && !Which("tmux").empty()) {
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
    if (!err) ReapProcess(pid);  // tmux and most terminals return once the window is open
  }
  if (!err && request.wait) err = WaitForExitCode(fifo, exitCode);
  if (!fifo.empty()) {
    ::unlink(fifo.c_str());
    ::rmdir(dir.c_str());
  }
  return err;
}

}  // namespace kesh::os
