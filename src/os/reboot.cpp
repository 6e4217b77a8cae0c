// Restarting or shutting down the machine through the init system, or under KESH_REBOOT=record:FILE recording the
// request.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <unistd.h>

#include "os/clock.h"
#include "os/errors.h"
#include "os/process.h"

namespace kesh::os {

int RebootSystem(bool shutdownOnly) {
  const char* setting = std::getenv("KESH_REBOOT");
  if (setting && *setting) {
    // Any setting routes away from the real call; only record:FILE is understood.
    if (std::strncmp(setting, "record:", 7) != 0) return kErrorAccessDenied;
    std::FILE* f = std::fopen(setting + 7, "ae");
    if (!f) return kErrorAccessDenied;
    std::fputs(shutdownOnly ? "shutdown\n" : "reboot\n", f);
    std::fclose(f);
    return 0;
  }
  // The init system restarts the machine in order (and checks the user's
  // right to); its refusal is reported as access denied.
  ::sync();
  StartRequest request;
  request.program = "/usr/bin/systemctl";
  if (::access(request.program.c_str(), X_OK) != 0) request.program = "/bin/systemctl";
  request.argv = {"systemctl", shutdownOnly ? "poweroff" : "reboot"};
  for (char** e = environ; *e; ++e) request.environment.emplace_back(*e);
  ProcessId pid = 0;
  if (int error = StartProcess(request, pid)) return error;
  const WaitResult result = WaitProcess(pid, false, false);
  return result.outcome == WaitOutcome::Exited && result.exitCode == 0 ? 0 : kErrorAccessDenied;
}

}  // namespace kesh::os
