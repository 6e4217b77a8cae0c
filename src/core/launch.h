// Finding and starting external programs, batch files and scripts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/process.h"

namespace kesh {

// Searches name as a program (extensions, executable-extension variables,
// PATH). Returns the full shell name or "" when nothing was found.
std::string SearchProgram(std::string_view name);
// The host path of a name SearchProgram returned: the one it found when
// found is its latest answer, else looked up.
std::string FoundHostPath(std::string_view found);
// Runs the found file with its argument text by its kind (program, .CMD,
// .BTM, executable-extension variable). Returns the result.
int LaunchProgram(std::string_view found, std::string_view arguments, std::string_view commandText);

// The extensions the search tries, in order.
inline constexpr std::string_view kExecutableExtensions[] = {".com", ".exe", ".btm", ".cmd", ".bat"};

// Application type bits of a program file.
enum AppKind : int {
  kAppNotWindowCompatible = 1,
  kAppWindowCompatible = 2,
  kAppPresentationManager = 3,
  kAppDos = 0x20,
  kAppWindows = 0x200 | 0x400 | 0x1000,
};
// Kind bits of the file at path (a shell name), or a negative system error.
int AppType(std::string_view path);

// A .CMD file: REXX script, EXTPROC processor line, or batch file.
int RunCmdFile(std::string_view path, std::string_view arguments, std::string_view commandText);
// Starts a batch file with the argument text split as internal commands do
// (escapes translated, back-quotes removed). typed: the name as the user
// wrote it (%0).
int RunBatchFile(std::string_view path, std::string_view typed, std::string_view arguments, std::uint16_t startMode);
// Splits an argument text into words the way the batch processor wants them.
std::vector<std::string> SplitBatchArguments(std::string_view text);

// Starts the program file found (a shell name) in this shell's session with
// its argument text and waits for it; returns the exit code and sets
// ErrorLevel. A start failure is reported (ErrorLevel 2).
int RunProgram(std::string_view found, std::string_view arguments, std::string_view commandText);
// In a pipe child made by fork, for the program of its last command: when
// nothing of the shell is left to do after it, this process becomes the
// program (never returns then). Returns when the program is to be started
// and waited for as usual.
void RunInPlace(const os::StartRequest& request, std::string_view found);
// Argument vector for a copy of this shell (pipes, DETACH): its start-up
// joins the arguments with blanks again, so splitting at each blank (and no
// quote handling) gives it the text unchanged.
std::vector<std::string> OwnCopyArguments(std::string_view programPath, std::string_view tail);
// Is the found file this shell's own program?
bool IsShellProgram(std::string_view found);
// argv for a program: the shell's own copies get the text unchanged, Linux
// programs the C run-time's splitting. typed: the program name as written.
std::vector<std::string> ProgramArgv(std::string_view host, std::string_view typed, std::string_view arguments);
// Around every process of a line: the first start hands the console over
// (terminal modes as they were), the last end takes it back.
void HandOverConsole();
void TakeBackConsole();
// Start-up: an inherited PATH in the host's form ("/usr/bin:/bin") is kept
// in the shell's form from now on.
void ConvertInheritedPath();
// The environment a child receives: the shell's, with PATH in the host form.
std::vector<std::string> ChildEnvironment();
// Handles 3 to 9 redirected at the moment (children keep them).
std::vector<int> RedirectedHandles();

// REXX: loads the interpreter once (report: tell the user when it is
// missing); runs the current batch frame as a REXX script.
int LoadRexx(bool report);
int RunRexxScript();
// The @rexx variable function: text (or "=" and an expression) run as an
// in-memory REXX program; result receives its value. 0, or 2 when the
// interpreter cannot be loaded or the call fails.
int RunRexxText(std::string_view text, std::string& result);
// The argument text the next REXX script receives (kept by RunCmdFile).
void SetRexxArguments(std::string_view text);

// A separate session (START, DETACH, programs that cannot share the console).
struct SessionStart {
  bool related = true;  // the shell waits for it
  bool background = false;
  std::string title;
  std::string program;                   // shell name; empty: this shell itself
  std::string inputs;                    // argument text
  std::vector<std::string> environment;  // empty: the shell's
  int sessionType = 0;
};
// 0 or the child's result code when waited for; 2 after a report, 3 when
// cancelled while waiting.
int StartSession(const SessionStart& start, std::string_view name);
// A detached process (new session, no terminal): 0 or a system error.
int StartDetached(std::string_view program, std::string_view arguments, std::int64_t& pid);

}  // namespace kesh
