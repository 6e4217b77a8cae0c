// Child processes: starting a program with its argument vector, environment
// and standard handles, waiting for it, killing it with its descendants, and
// the job control of the interactive shell (one process group per command
// line, the terminal handed to it and taken back afterwards).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesh::os {

using ProcessId = std::int64_t;

struct StartRequest {
  std::string program;                   // host path of the program file
  std::vector<std::string> argv;         // argv[0] included
  std::vector<std::string> environment;  // "NAME=value"
  // Handles 3 to 9 the child keeps (those a redirection gave it); 0, 1 and 2
  // are always passed; every other descriptor is closed in the child.
  std::vector<int> keepHandles;
  bool jobControl = false;  // join (or start) the line's process group and give it the terminal
  bool detached = false;    // new session, standard handles on /dev/null
};

// Starts the program; pid receives its process id. 0 or a system error.
int StartProcess(const StartRequest& request, ProcessId& pid);
// This process becomes the program (no new process; for a program that is
// the last thing a process does): its handles and signals as StartProcess
// gives a child; no job control. Returns only when the program could not be
// started, with the system error, this process as it was.
int BecomeProgram(const StartRequest& request);

enum class WaitOutcome { Exited, Signalled, Interrupted };
struct WaitResult {
  WaitOutcome outcome = WaitOutcome::Exited;
  int exitCode = 0;  // the exit status, or 128 + signal number
  int signal = 0;    // the signal that ended it
};
// Waits for the child to end. A stopped child is continued at once. When
// interruptible, returns Interrupted (child still running, not reaped) as
// soon as a break signal is pending for this shell. With keepZombie the ended
// child is left unreaped (so its id cannot be reused) until ReapProcess.
WaitResult WaitProcess(ProcessId pid, bool keepZombie = false, bool interruptible = true);
// Collects an ended child (or waits for it to end); its exit code.
int ReapProcess(ProcessId pid);
// Collects the child if it has ended; true when it had.
bool TryReapProcess(ProcessId pid, int& exitCode);

// Kills the child and every process it started: its process group when it
// leads one of its own, else the tree found through the parent links.
void KillProcessTree(ProcessId pid);

// Job control. The interactive top-level shell calls EnableJobControl once it
// knows it is one; it is off for /C shells, pipe children and detached shells.
void EnableJobControl(bool on);
bool JobControlEnabled();
// The processes of the line ended: the shell takes the terminal back with its
// own terminal modes. Harmless when the terminal was never given away.
void ReclaimTerminal();

// A child ended by the terminal's Ctrl+C (SIGINT) or Ctrl+Break (SIGQUIT):
// true, and the break now counts as one that reached this shell.
bool PassOnBreak(int signal);
// Whether signal (a child's end) is the terminal's Ctrl+C or Ctrl+Break.
bool IsBreakSignalNumber(int signal);
// A shell without job control whose process group holds the terminal shares
// the terminal's Ctrl+C and Ctrl+Break with the programs it runs: they reach
// both at once.
bool SharesTerminalInterrupts();

}  // namespace kesh::os

namespace kesh::os {

// What a file found by the program search is.
struct ProgramFileFacts {
  bool exists = false;      // a regular file (not a directory)
  bool executable = false;  // with execute permission for this user
};
ProgramFileFacts ProbeProgramFile(const std::string& hostPath);

enum class ExecutableFormat { Unreadable, Elf, Script, DosOrWindows, Other };
// Looks at the first bytes: ELF, "#!", "MZ", or anything else.
ExecutableFormat ReadExecutableFormat(const std::string& hostPath);
// The first line of a text file (at most max characters, without its end).
// False when the file cannot be read.
bool ReadFirstLine(const std::string& hostPath, std::size_t max, std::string& line);

}  // namespace kesh::os

namespace kesh::os {

// After KillProcessTree: collects the child, forcing it after a grace period
// when it does not end by itself. Returns its exit code (128 + signal).
int ReapAfterKill(ProcessId pid);
// "Segmentation fault" and the like, for a report.
std::string SignalDescription(int signal);

}  // namespace kesh::os

namespace kesh::os {

// A variable of the environment this process was started with, removed from
// it (so it is not seen again when the shell builds its own environment).
std::string TakeStartupVariable(const char* name);

}  // namespace kesh::os

namespace kesh::os {

// The line's process group for a copy of this shell made by fork (see
// shell_fork.h), as StartProcess joins a program to it: prepared by the
// parent before the fork, then joined by both sides (child is 0 in the copy).
struct LineGroupJoin {
  bool control = false;  // job control is on and the child takes part
  ProcessId group = 0;   // the group to join, 0 for a new one the child leads
  int tty = -1;
};
LineGroupJoin PrepareLineGroup(bool jobControl);
void JoinLineGroup(ProcessId child, const LineGroupJoin& join);
// In a forked copy: the job control state was the parent's.
void ForgetJobControl();

}  // namespace kesh::os
