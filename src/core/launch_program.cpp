// A program in the shell's own session: started, waited for, its exit code
// made ErrorLevel; the terminal handed over and taken back around it.
#include <optional>

#include "text/ascii.h"
#include "batch/batch.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/launch.h"
#include "core/launch_text.h"
#include "core/messages.h"
#include "core/redirect.h"
#include "os/signals.h"
#include "core/shell.h"
#include "core/startup.h"
#include "filecmds/files.h"
#include "lists/lists.h"
#include "os/argv.h"
#include "os/errors.h"
#include "os/paths.h"
#include "os/process.h"
#include "os/process_info.h"

namespace kesh {

namespace {

constexpr int kBrokenPipeSignal = 13;

using launch_text::FileNamePart;
using launch_text::SkipBlanks;

bool BeginsWithSlashC(std::string_view args) {
  args = SkipBlanks(args);
  return args.size() >= 2 && args[0] == '/' && (args[1] == 'c' || args[1] == 'C');
}

// Typing the shell's own name in a /C shell makes that shell interactive
// instead of starting another copy.
int BecomeInteractive(std::string_view arguments) {
  Shell& shell = TheShell();
  shell.transient = false;
  Print("\n%s   OS/2 Version is %s\n\n", shell.productVersion, shell.osVersionText);
  const std::string_view args = SkipBlanks(arguments);
  return args.empty() ? 0 : ProcessLine(args, false);
}

// COMSPEC names CMD.EXE while it runs.
class ComspecSwap {
 public:
  ComspecSwap(std::string_view found) {
    if (!EqualNoCase(FileNamePart(found), "CMD.EXE")) return;
    saved_ = FindEnvVar("COMSPEC").value_or("");
    active_ = true;
    SetEnvVar("COMSPEC", found);
  }
  ~ComspecSwap() {
    if (active_) SetEnvVar("COMSPEC", saved_);
  }

 private:
  bool active_ = false;
  std::string saved_;
};

// Owns the running child until it has been collected, also when a break
// unwinds through the wait.
class RunningChild {
 public:
  explicit RunningChild(os::ProcessId pid) : pid_(pid) { SetRunningChild(pid); }
  ~RunningChild() {
    if (!reaped_) {
      // A break unwinds through the wait: ErrorLevel is what the killed
      // program's end reports.
      os::KillProcessTree(pid_);
      TheShell().errorLevel = os::ReapAfterKill(pid_);
      NoteStatus(TheShell().errorLevel);
    }
    SetRunningChild(0);
    TakeBackConsole();
  }
  void Reap() {
    os::ReapProcess(pid_);
    reaped_ = true;
  }

 private:
  os::ProcessId pid_;
  bool reaped_ = false;
};

// What a start that found no file could not find: the interpreter a "#!"
// line names when the script itself is there, else the program.
std::string MissingInterpreter(const std::string& host, std::string_view found) {
  std::string line;
  if (!os::ReadFirstLine(host, 255, line) || !line.starts_with("#!")) return std::string(found);
  const std::size_t start = line.find_first_not_of(" \t", 2);
  if (start == std::string::npos) return std::string(found);
  return line.substr(start, line.find_first_of(" \t", start) - start);
}

int WaitForProgram(os::ProcessId pid, std::string_view found) {
  RunningChild child(pid);
  bool interruptible = true;
  for (;;) {
    const os::WaitResult r = os::WaitProcess(pid, true, interruptible);
    if (r.outcome == os::WaitOutcome::Interrupted) {
      // A Ctrl+C the terminal sent to the program as well is the program's
      // to answer: one that catches or ignores it goes on and is waited for.
      if (os::SharesTerminalInterrupts() && os::TakeInterrupt() != 0) continue;
      BreakCheck();  // unwinds unless breaks are held
      interruptible = false;
      continue;
    }
    TheShell().errorLevel = r.exitCode;
    // One the program answered by ending is acted on below, by its end.
    if (os::SharesTerminalInterrupts()) os::TakeInterrupt();
    if (r.outcome == os::WaitOutcome::Signalled) {
      if (os::IsBreakSignalNumber(r.signal) && PipeChildrenRunning()) {
        // The receiving side of the pipe got it too; it may have chosen to
        // go on (a pager does), so the line waits for it first.
        DeferBreak(r.signal);
      } else if (os::PassOnBreak(r.signal)) {
        // The terminal's Ctrl+C or Ctrl+Break went to the program's group:
        // it counts as one that reached the shell.
        BreakCheck();
      } else if (r.signal != kBrokenPipeSignal) {
        // A reader that went away is the ordinary end of a pipe, not news.
        PrintTo(os::kStdErr, "%s: %s\n", ShownOnStandardError(FileNamePart(found)), os::SignalDescription(r.signal));
      }
    }
    child.Reap();
    return r.exitCode;
  }
}

}  // namespace

bool IsShellProgram(std::string_view found) {
  const std::string& own = TheShell().shellName;
  const std::string_view name = FileNamePart(found);
  if (!own.empty()) return EqualNoCase(name, own);
  return EqualNoCase(name, FileNamePart(os::ProgramPath()));
}

std::vector<std::string> ProgramArgv(std::string_view host, std::string_view typed, std::string_view arguments) {
  if (IsShellProgram(host)) return OwnCopyArguments(host, arguments);
  // A program named without a directory sees its plain name, as it would
  // from any shell.
  const bool plain = !typed.empty() && typed.find_first_of("\\/:") == std::string::npos;
  std::vector<std::string> argv{plain ? std::string(FileNamePart(host)) : std::string(host)};
  for (std::string& a : os::ProgramArguments(
           arguments, [](std::string_view p, std::string_view n) { return WildcardMatchExactCase(p, n); }))
    argv.push_back(std::move(a));
  return argv;
}

std::vector<std::string> OwnCopyArguments(std::string_view programPath, std::string_view tail) {
  std::vector<std::string> argv{std::string(programPath)};
  if (tail.empty()) return argv;
  std::string word;
  for (char c : tail) {
    if (c == ' ' || c == '\t') {
      argv.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  argv.push_back(std::move(word));
  return argv;
}

int RunProgram(std::string_view found, std::string_view arguments, std::string_view commandText) {
  Shell& shell = TheShell();
  const bool own = IsShellProgram(found);
  if (own && !BatchRunning() && shell.transient && !BeginsWithSlashC(arguments)) return BecomeInteractive(arguments);

  const int kind = AppType(found);
  if (kind < 0) {
    shell.errorLevel = ReportError(-kind, found);
    return shell.errorLevel;
  }
  if (kind & (kAppDos | kAppWindows)) {
    // There is no DOS or Windows environment to hand the program to.
    shell.errorLevel = ReportError(os::kErrorBadExeFormat, found);
    return shell.errorLevel;
  }

  SaveShellSegment();
  ComspecSwap comspec(found);
  const std::string host = FoundHostPath(found);
  // A Linux program gets its arguments as argv, with no block to cut them to:
  // all the line buffer held reaches it (a cut compile line loses its files).
  os::StartRequest request;
  request.program = host;
  request.argv = ProgramArgv(host, NthArg(commandText, 0), arguments);
  request.environment = ChildEnvironment();
  request.keepHandles = RedirectedHandles();
  request.jobControl = true;
  os::EnableJobControl(!shell.transient && !shell.isPipeChild);

  FlushOutput();
  SetWindowTitle(FileNamePart(found), found);
  if (TakeFinalPipeCommand()) RunInPlace(request, found);
  HandOverConsole();
  os::ProcessId pid = 0;
  if (const int err = os::StartProcess(request, pid)) {
    TakeBackConsole();
    SetWindowTitle();
    ReportError(err, err == os::kErrorFileNotFound ? MissingInterpreter(host, found) : std::string(found));
    shell.errorLevel = 2;
    return 2;
  }
  struct TitleBack {
    ~TitleBack() { SetWindowTitle(); }
  } titleBack;
  return WaitForProgram(pid, found);
}

}  // namespace kesh
