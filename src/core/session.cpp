// Separate sessions and detached processes.
#include "core/launch.h"
#include "core/messages.h"
#include "core/shell.h"
#include "os/paths.h"
#include "os/process.h"
#include "os/session.h"

namespace kesh {

// Starts programs through the os layer, in a session of their own or detached. Both functions turn
// the program into a host path, build its argument list and pass a filled request on. For a
// session, an empty program means this shell, and an empty environment means the one
// ChildEnvironment gives.
int StartSession(const SessionStart& start, std::string_view name) {
  os::SessionRequest request;
  request.title = start.title;
  request.background = start.background;
  request.wait = start.related;
  const std::string program = start.program.empty() ? TheShell().shellPath : start.program;
  request.argv = ProgramArgv(os::HostPath(program), program, start.inputs);
  request.environment = start.environment.empty() ? ChildEnvironment() : start.environment;
  int exitCode = 0;
  const int err = os::StartSession(request, exitCode);
  if (err == os::kSessionCancelled) return 3;
  if (err) return ReportError(err, name);
  // The exit code counts only for a related session, the kind the request asks to wait for.
  return start.related ? exitCode : 0;
}

// Hands the os error back unreported, unlike StartSession, so the caller has to report it.
int StartDetached(std::string_view program, std::string_view arguments, std::int64_t& pid) {
  os::StartRequest request;
  request.program = os::HostPath(program);
  request.argv = ProgramArgv(request.program, request.program, arguments);
  request.environment = ChildEnvironment();
  request.detached = true;
  return os::StartProcess(request, pid);
}

}  // namespace kesh
