// A separate session: a new tmux window when the shell runs inside tmux, else
// a new terminal-emulator window when a display is available.
#pragma once
#include <string>
#include <vector>

#include "os/errors.h"

namespace kesh::os {

struct SessionRequest {
  std::vector<std::string> argv;  // argv[0] the host path of the program
  std::vector<std::string> environment;
  std::string title;
  bool background = false;
  bool wait = false;  // wait for the command and take its exit code
};

inline constexpr int kSessionCancelled = -3;  // a break arrived while waiting
inline constexpr int kErrorNoSessionManager = kErrorNotSupported;

// 0 (exitCode set when waited for), kSessionCancelled, or a system error
// (kErrorNoSessionManager when there is neither tmux nor a display).
int StartSession(const SessionRequest& request, int& exitCode);

}  // namespace kesh::os
