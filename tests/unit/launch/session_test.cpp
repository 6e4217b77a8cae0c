// Separate sessions: a tmux window when the shell runs inside tmux, a clear
// error when there is neither tmux nor a display.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os/session.h"

namespace kesh::os {
namespace {

// Sets an environment variable for the test's length.
class ScopedEnv {
 public:
  // A null value removes the variable for the object's lifetime instead of setting it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old text is copied before the change, since the pointer from getenv may not survive
    // setenv or unsetenv.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  // Tells a variable that was unset from one that was set but empty: the destructor removes the
  // first and writes back the second.
  bool had_ = false;
};

// Returns the command's standard output without trailing line ends, so it can be joined into a
// TMUX value; empty when popen fails.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(Session, NeitherTmuxNorDisplayIsAClearError) {
  ScopedEnv tmux("TMUX", nullptr), display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
  SessionRequest request;
  request.argv = {"/bin/true"};
  int code = -1;
  EXPECT_EQ(StartSession(request, code), kErrorNoSessionManager);
}

TEST(Session, WaitedTmuxWindowGivesItsExitCode) {
  if (::access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "no tmux";
  const std::string server = "kesh-session-test-" + std::to_string(::getpid());
  // A server named after this process, started without the user's configuration, keeps the test
  // out of any tmux already running.
  ASSERT_EQ(std::system(("tmux -L " + server + " -f /dev/null new-session -d -x 80 -y 24 sleep 60").c_str()), 0);
  const std::string socket = Output("tmux -L " + server + " display-message -p '#{socket_path}'");
  const std::string serverPid = Output("tmux -L " + server + " display-message -p '#{pid}'");
  {
    // TMUX holds socket path, server pid and session number, separated by commas; a tmux client
    // finds its server through it.
    ScopedEnv tmux("TMUX", (socket + "," + serverPid + ",0").c_str());
    SessionRequest request;
    request.argv = {"/bin/sh", "-c", "echo $MARK > /dev/null; exit 5"};
    request.environment = {"PATH=/usr/bin:/bin", "MARK=x"};
    request.title = "build";
    request.wait = true;
    int code = -1;
    EXPECT_EQ(StartSession(request, code), 0);
    EXPECT_EQ(code, 5);
  }
  std::system(("tmux -L " + server + " kill-server").c_str());
}

}  // namespace
}  // namespace kesh::os
