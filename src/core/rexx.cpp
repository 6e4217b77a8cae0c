// The shell as REXX host: scripts run through the interpreter, and their host
// commands (environments "CMD" and "KESH") run through ProcessLine.
#include <cstring>
#include <optional>
#include <string>

#include "batch/batch.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/shell.h"
#include "os/paths.h"
#include "os/rexx.h"

namespace kesh {

namespace {

struct RexxHost {
  bool registered = false;
  std::string arguments;  // the argument text of the script being started
};
RexxHost& Host() {
  static RexxHost host;
  return host;
}

// Entered from the interpreter: must never let an exception out.
unsigned long HostCommand(os::RexxString* command, unsigned short* flags, os::RexxString* result) {
  *flags = 0;
  TheShell().lastResult = 0;
  int rc = 0;
  try {
    std::string line = command && command->pointer ? std::string(command->pointer, command->length) : "";
    if (line.size() > kLineBufferMax) line.resize(kLineBufferMax);
    os::SaveRexxSignalHandlers();
    ArmBreak();
    Batch().interrupts = 0;
    rc = ProcessLine(line, false);
    os::RestoreRexxSignalHandlers();
    if (Batch().interrupts & kBreakPending) {
      Batch().interrupts = 0;
      os::HaltRexx();
    }
  } catch (...) {
    os::RestoreRexxSignalHandlers();
    os::HaltRexx();
    rc = 3;
  }
  if (IsReservedResult(rc)) rc = 0;
  if (TheShell().lastResult != 0) *flags = 1;
  // RC of the command: the result, so scripts can test it. The interpreter
  // gives a 256-byte buffer for it.
  const std::string text = std::to_string(rc);
  if (result && result->pointer && result->length >= text.size()) {
    std::memcpy(result->pointer, text.data(), text.size());
    result->length = text.size();
  }
  return 0;
}

void RegisterHostEnvironments() {
  os::RegisterRexxHost("CMD", HostCommand);
  os::RegisterRexxHost("KESH", HostCommand);
}

// The interpreter drops the initial environment of a script that a host
// command started when that script ends, and the calling script's commands
// for it would then go to the interpreter's own "CMD" (the system's shell).
// A nested script therefore starts in "KESH", the same host under its other name.
const char* ScriptEnvironment() {
  for (int level = Batch().level - 1; level >= 0; --level)
    if (BatchFrames()[static_cast<std::size_t>(level)].flags & kFrameRexx) return "KESH";
  return "CMD";
}

}  // namespace

void SetRexxArguments(std::string_view text) { Host().arguments = std::string(text); }

int LoadRexx(bool report) {
  RexxHost& host = Host();
  if (host.registered) return 0;
  std::string module;
  if (const int err = os::LoadRexxLibrary(module)) return report ? ReportError(err, module) : 2;
  RegisterHostEnvironments();
  host.registered = true;
  return 0;
}

int RunRexxScript() {
  if (LoadRexx(true) != 0) return 2;
  BatchFrame& frame = CurrentFrame();
  frame.flags |= kFrameRexx;
  const BatchState saved = Batch();
  const std::string arguments = Host().arguments;
  const std::string host = os::HostPath(frame.name);
  short rc = 0;
  const long err = os::RunRexxFile(host, arguments.empty() ? nullptr : &arguments, ScriptEnvironment(), rc);
  CurrentFrame().flags &= static_cast<std::uint8_t>(~kFrameRexx);
  Batch() = saved;
  return err != 0 ? static_cast<int>(err < 0 ? -err : err) : rc;
}

int RunRexxText(std::string_view text, std::string& result) {
  result.clear();
  if (LoadRexx(false) != 0) return 2;
  std::string_view body = text;
  while (!body.empty() && (body.front() == ' ' || body.front() == '\t')) body.remove_prefix(1);
  const bool expression = !body.empty() && body.front() == '=';
  const std::string source = (expression ? "return " + std::string(body.substr(1)) : std::string(body)) + "\r\n\x1a";
  const std::string name = NthArg(body, 0);
  const BatchState saved = Batch();
  short rc = 0;
  bool hasResult = false;
  std::string value;
  const long err =
      os::RunRexxText(source, name.empty() ? "REXX" : name, std::string(body), "CMD", rc, value, hasResult);
  Batch() = saved;
  if (err != 0) return 2;
  if (hasResult)
    result = value;
  else if (expression)
    result = std::to_string(rc);
  return 0;
}

}  // namespace kesh
