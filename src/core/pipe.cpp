// Pipes: the receiving side runs in a second copy of this shell, started with
// "/c" and the rest of the line, its standard input on the pipe; it hands the
// text after the pipeline back through the InheritSegment.
#include "core/forked_state.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "batch/batch.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/format.h"
#include "core/forked_state.h"
#include "core/inherit.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "os/path_env.h"
#include "os/paths.h"
#include "os/errors.h"
#include "os/pipe.h"
#include "os/process.h"
#include "os/shared_memory.h"
#include "os/signals.h"
#include "os/process_info.h"
#include "os/platform_settings.h"
#include "os/shell_fork.h"

namespace kesh {

namespace {

struct PipeChild {
  os::ProcessId pid = 0;
  os::SharedMemory segment;
  // A child made by fork: its shell number, held here too until it has been
  // collected (it may have become the program it ran: see RunInPlace).
  os::SharedMemory shellNumber;
};
// Pipe children not yet waited for, innermost last (nested command lines of
// the left-hand side may start pipes of their own).
std::vector<PipeChild>& PipeChildren() {
  static std::vector<PipeChild> children;
  return children;
}

std::string SegmentName(int attempt) {
  char name[64];
  std::snprintf(name, sizeof name, "\\SHAREMEM\\KESH16%03llx",
                static_cast<unsigned long long>(TheShell().process.processId));
  std::string text = name;
  if (attempt > 0) text += "." + std::to_string(attempt);
  return text;
}

int CreateSegment(os::SharedMemory& segment, std::string& name) {
  int err = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = SegmentName(attempt);
    err = os::CreateSharedMemory(name, segment);
    if (err != os::kErrorAlreadyExists) break;
  }
  return err;
}

std::string ShellHostPath() {
  const std::string& shellPath = TheShell().shellPath;
  return os::HostPath(shellPath.empty() ? os::ProgramPath() : shellPath);
}

void ForgetChild(os::ProcessId pid) {
  auto& children = PipeChildren();
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (it->pid != pid) continue;
    os::CloseSharedMemory(it->segment);
    os::CloseSharedMemory(it->shellNumber);
    children.erase(it);
    break;
  }
  SetPipeChild(children.empty() ? 0 : children.back().pid);
  TakeBackConsole();
}

// Collects the child also when a break unwinds through the wait.
class PipeWait {
 public:
  explicit PipeWait(os::ProcessId pid) : pid_(pid) {}
  ~PipeWait() {
    if (!reaped_) {
      os::KillProcessTree(pid_);
      os::ReapAfterKill(pid_);
    }
    ForgetChild(pid_);
  }
  void Reaped() { reaped_ = true; }

 private:
  os::ProcessId pid_;
  bool reaped_ = false;
};

}  // namespace

bool PipeChildrenRunning() { return !PipeChildren().empty(); }

void ForgetPipeChildren() {
  ReleasePipeSegments();  // a forked copy's close leaves the parent's hold alone
  PipeChildren().clear();
}

void ReleasePipeSegments() {
  for (PipeChild& child : PipeChildren()) {
    os::CloseSharedMemory(child.segment);
    os::CloseSharedMemory(child.shellNumber);
  }
}

namespace {

// Pipe children are copies of this shell made by fork, unless KESH_PIPES=exec
// asks for a new program image of the shell's file (for a debugger that
// follows exec, or to compare the two).
bool PipesByFork() {
  static const bool fork = os::PlatformSetting("KESH_PIPES").value_or("") != "exec";
  return fork;
}

// The child by execve of this shell's program: it finds the segment by the
// name in KESH16INHERIT and runs "/c rest".
int StartExecChild(std::string_view rest, PipeChild& child) {
  std::string name;
  if (const int err = CreateSegment(child.segment, name)) return ReportError(err, name);
  WriteInheritance(child.segment.base);
  // The child shell drops the segment's name once it has attached it: from
  // then on it goes with the last of the two, however they end.
  SetEnvVar("KESH16INHERIT", name);
  os::StartRequest request;
  request.program = "/proc/self/exe";
  request.argv = OwnCopyArguments(ShellHostPath(), "/c " + std::string(rest));
  request.environment = ChildEnvironment();
  request.keepHandles = RedirectedHandles();
  request.jobControl = true;
  HandOverConsole();
  const int err = os::StartProcess(request, child.pid);
  // Only the child reads the name; commands of this shell must not see it.
  SetEnvVar("KESH16INHERIT", "");
  if (err) {
    TakeBackConsole();
    os::CloseSharedMemory(child.segment);
    return ReportError(err, ShellHostPath());
  }
  return 0;
}

// The child by fork: the copy has the unnamed segment mapped already.
int StartForkedChild(std::string_view rest, PipeChild& child) {
  if (const int err = os::CreateUnnamedSharedMemory(child.segment)) return ReportError(err);
  WriteInheritance(child.segment.base);
  os::ForkRequest request;
  request.keepHandles = RedirectedHandles();
  request.jobControl = true;
  // The copy converts PATH for its own start and for the program it starts:
  // done here, the answers stay known in every later copy.
  if (const auto path = FindEnvVar("PATH")) os::PrepareForkedPath(*path);
  ReservedShellNumber number = ReserveShellNumber();
  HandOverConsole();
  const int err = os::ForkShell(request, child.pid);
  if (err == 0 && child.pid == 0)
    RunForkedPipeChild(OwnCopyArguments(ShellHostPath(), "/c " + std::string(rest)), request.keepHandles,
                       std::move(child.segment), std::move(number));
  child.shellNumber = std::move(number.segment);
  if (err) {
    TakeBackConsole();
    os::CloseSharedMemory(child.segment);
    os::CloseSharedMemory(child.shellNumber);
    return ReportError(err, ShellHostPath());
  }
  return 0;
}

}  // namespace

int StartPipe(std::string_view rest, bool withErrors, RedirectSave& save) {
  os::Handle readEnd = -1, writeEnd = -1;
  if (const int err = os::CreatePipe(readEnd, writeEnd)) return ReportError(err);

  FlushOutput();
  // Job control finds the terminal on handle 0, which the pipe is about to take.
  os::EnableJobControl(!TheShell().transient && !TheShell().isPipeChild);
  RedirectHandle(save, 0, readEnd);
  os::CloseHandle(readEnd);
  SaveShellSegment();

  PipeChild child;
  const int err = PipesByFork() ? StartForkedChild(rest, child) : StartExecChild(rest, child);
  // Handle 0 is this shell's own again; the read end lives on in the child.
  RestoreHandles(save);
  if (err) {
    os::CloseHandle(writeEnd);
    TheShell().errorLevel = 2;
    return err;
  }
  save.childProcess = child.pid;
  PipeChildren().push_back(std::move(child));
  SetPipeChild(save.childProcess);

  RedirectHandle(save, 1, writeEnd);
  if (withErrors) RedirectHandle(save, 2, 1);
  os::CloseHandle(writeEnd);
  return 0;
}

namespace {

constexpr int kBrokenPipeSignal = 13;

// A child that became its last program (RunInPlace) and was ended by a signal
// that is no break: the child shell would have said so, as it does after a
// program it waited for, and ended with 128 + the signal as its exit code.
void ReportInPlaceEnd(const PipeChild& child, os::WaitResult& r) {
  if (child.segment.base[kRanInPlaceFlag] != std::byte{1} || r.outcome != os::WaitOutcome::Signalled ||
      os::IsBreakSignalNumber(r.signal))
    return;
  if (r.signal != kBrokenPipeSignal) {
    const char* name = reinterpret_cast<const char*>(child.segment.base + kNamesOffset);
    SessionOptions& options = Options();
    const std::uint8_t lineEnds = options.LineEnds;
    options.LineEnds = static_cast<std::uint8_t>(child.segment.base[kRanInPlaceLineEnds]);
    PrintTo(os::kStdErr, "%s: %s\n", std::string(name, strnlen(name, kHandBackSize)), os::SignalDescription(r.signal));
    options.LineEnds = lineEnds;
  }
  r.outcome = os::WaitOutcome::Exited;
  r.signal = 0;
}

void WaitForPipeChild(RedirectSave& save, os::ProcessId pid) {
  PipeWait guard(pid);
  os::WaitResult r;
  for (bool interruptible = true;;) {
    r = os::WaitProcess(pid, true, interruptible);
    if (r.outcome != os::WaitOutcome::Interrupted) break;
    // The child shell got the terminal's Ctrl+C too and answers it itself.
    if (os::SharesTerminalInterrupts() && os::TakeInterrupt() != 0) continue;
    BreakCheck();  // unwinds unless breaks are held
    interruptible = false;
  }
  for (const PipeChild& c : PipeChildren())
    if (c.pid == pid) ReportInPlaceEnd(c, r);
  Shell& shell = TheShell();
  shell.errorLevel = shell.lastResult = r.exitCode;
  // The child's end tells what it did. (Whether the terminal's interrupts
  // reach this shell is asked only when there is one to take.)
  if (os::SignalPending() && os::SharesTerminalInterrupts()) os::TakeInterrupt();
  int status = r.exitCode;
  for (const PipeChild& c : PipeChildren()) {
    if (c.pid != pid || c.segment.base[kHandedBackFlag] != std::byte{1}) continue;
    const char* text = reinterpret_cast<const char*>(c.segment.base + kNamesOffset);
    save.handedBack.assign(text, strnlen(text, kHandBackSize));
    std::int32_t handed = 0;
    std::memcpy(&handed, c.segment.base + kHandedBackStatus, sizeof handed);
    // A child that died after handing back reports its death instead.
    if (r.outcome != os::WaitOutcome::Signalled) status = handed;
  }
  NoteStatus(status);
  // The terminal's Ctrl+C or Ctrl+Break went to the line's process group, not
  // to this shell: a child shell that ended on one (signal, or 128 + signal
  // as its exit code) passes it on.
  // Not when this shell is already cancelling the line for that break (the
  // left side's program died of it first): the child then ended of the same one.
  const bool breakHandled = (Batch().interrupts & kBreakPending) != 0;
  const int childSignal = r.signal ? r.signal : r.exitCode - 128;
  const bool passOn =
      os::IsBreakSignalNumber(childSignal) && (os::JobControlEnabled() || os::SharesTerminalInterrupts());
  if (!breakHandled && passOn && os::PassOnBreak(childSignal)) BreakCheck();
  os::ReapProcess(pid);
  guard.Reaped();
  // A child shell killed outright (not by a break it answers itself) could
  // not let go of its objects: its "SHELLsss.nnn" would stay behind.
  if (r.outcome == os::WaitOutcome::Signalled && !os::IsBreakSignalNumber(r.signal)) os::RemoveUnheldObjects();
}

}  // namespace

void WaitPipe(RedirectSave& save) {
  // The write end must be closed first, or the child never sees the end of
  // its input.
  RestoreHandles(save);
  if (save.childProcess == 0) return;
  const os::ProcessId pid = save.childProcess;
  save.childProcess = 0;
  WaitForPipeChild(save, pid);
  // A Ctrl+C that ended the sending side counts once the receiving side ended.
  if (!PipeChildrenRunning()) ActOnDeferredBreak();
  // In a pipe child, the text after a pipeline of its own goes on up, so it
  // runs in the shell that started the whole line.
  if (HandBackRest(save.handedBack)) save.handedBack.clear();
}

void RestoreRedirection(RedirectSave& save) {
  RestoreHandles(save);
  if (save.childProcess != 0) WaitPipe(save);
}

}  // namespace kesh
