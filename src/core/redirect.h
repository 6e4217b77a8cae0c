// Redirection of the standard handles and pipes through a second shell.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/shared_memory.h"

namespace kesh {

struct RedirectSave {
  std::array<int, 10> saved{};    // duplicate of handle i before redirection, 0 = none
  std::int64_t childProcess = 0;  // the pipe's child shell
  std::string handedBack;         // text the child shell handed back
};

// One redirection of a command, as written.
struct Redirection {
  std::string op;    // the operator as written, its handle digit included
  std::string name;  // the file, device or handle digit after it
  bool input = false;
  bool append = false;
  bool ampersand = false;   // ">&", "<&"
  bool errorsOnly = false;  // ">&>"
  bool force = false;       // "!"
  int prefix = -1;          // the handle digit before the operator, -1 for none
};

// Takes the redirections out of command, in the order written. false after
// an unclosed back-quote (reported).
bool TakeRedirections(std::string& command, std::vector<Redirection>& found);
// Applies them in order; the first that fails is reported and ends the
// application. 0, or the reported result.
int ApplyRedirections(const std::vector<Redirection>& redirections, RedirectSave& save);
// Puts the handles back (and closes the files opened for them).
void RestoreRedirection(RedirectSave& save);
// Starts the receiving side of a pipe ("|" or "|&" when withErrors) running
// rest; standard output (and error) of this shell now write into the pipe.
int StartPipe(std::string_view rest, bool withErrors, RedirectSave& save);
// Waits for the pipe's child, takes its exit code as ErrorLevel and the text it
// handed back into save.handedBack.
void WaitPipe(RedirectSave& save);
// In the receiving side of a pipe: hands the rest of the line back to the parent.
void HandBack(std::string_view rest);
// The same, true when it did (the caller then drops rest); false when this
// shell is no pipe child, the state is hidden, or a pipe of its own is still
// running (its text is handed on when that pipe ends).
bool HandBackRest(std::string_view rest);
// Start-up of a pipe child: take over the inherited state, from the segment
// adopted before (a copy made by fork) or the one named by KESH16INHERIT.
void InheritPipeState();
// In a pipe child made by fork: the segment its parent filled.
void AdoptPipeSegment(os::SharedMemory segment);
bool PipeSegmentAdopted();
// True when the text after the current command could be handed back now.
bool CanHandBack();
// A pipe child about to become the program of its last command (on), or
// going on as a shell after all (off): tells the parent through the segment.
void NoteRunInPlace(std::string_view shownName, std::uint8_t lineEnds, bool on);
// While a pipe child runs the last command of its line (no text after it, no
// condition, nothing of the line nested around it): a program started by
// that command may take the place of the shell (see RunInPlace).
class FinalPipeCommand {
 public:
  explicit FinalPipeCommand(bool final);
  ~FinalPipeCommand();
  FinalPipeCommand(const FinalPipeCommand&) = delete;
  FinalPipeCommand& operator=(const FinalPipeCommand&) = delete;

 private:
  bool before_;
};
// Whether the program now started is that command's; asked once.
bool TakeFinalPipeCommand();
// Hides the pipe inheritance state while a nested command runs.
bool HidePipeState();
void RestorePipeState(bool hidden);
// Makes handle a copy of source, saving the handle first (once per command).
void RedirectHandle(RedirectSave& save, int handle, int source);
// Puts every saved handle back (the first half of RestoreRedirection).
void RestoreHandles(RedirectSave& save);
// True while a pipe's child shell started by this shell has not been waited for.
bool PipeChildrenRunning();
// Standard output into a pipe whose reader has gone. The commands that
// redirected handle 1 are noted as they do (innermost last). A failed write
// with EPIPE then ends, quietly and as a program killed by SIGPIPE would end,
// what writes there: the command of the innermost such redirection with the
// batch files it started, or the whole shell when the shell's own standard
// output is the closed pipe.
void NoteOutputRedirected(const RedirectSave& save, bool redirected);
[[noreturn]] void OutputPipeClosed();
// True while the command writing into a closed pipe is being ended.
bool OutputPipeClosing();
// In the command-line processor that owns save: true once, when its command
// was the one ended (it then goes on as after any command).
bool TakeClosedPipe(const RedirectSave& save);
// True while RestoreHandles flushes the output of a command being restored.
bool RestoringHandles();
// Ending at once: lets go of the segments of pipes not yet waited for (their
// children are gone or going), so none outlives this shell.
void ReleasePipeSegments();

}  // namespace kesh
