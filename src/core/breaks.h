// Ctrl+C, Ctrl+Break and the kill signal. The signal handler only records the
// signal; BreakCheck, called at safe points, acts on it: it kills children,
// sets the batch interrupt flags and unwinds to the innermost RestartPoint by
// throwing BreakUnwind. Code that must not be interrupted halfway runs between
// HoldBreak and ArmBreak, during which BreakCheck does nothing.
#pragma once
#include <cstdint>

namespace kesh {

struct BreakUnwind {};  // thrown to the innermost RestartPoint

void HoldBreak();
void ArmBreak();
// Acts on a pending signal (see above); returns when none is pending or held.
void BreakCheck();
// Ends the shell as the terminal's hang-up signal does (129): the input ended
// because the terminal went away, and the signal may still be on its way.
[[noreturn]] void EndAfterHangUp();
// Ends the shell whose own standard output is a pipe nobody reads any more,
// quietly and as SIGPIPE would have ended it.
[[noreturn]] void EndAfterClosedOutput();
// Abandons the current command: kills children, closes the open-file slot,
// unwinds. Never returns.
[[noreturn]] void CancelChild();

// A Ctrl+C or Ctrl+Break that ended a program while the receiving side of
// its pipe still runs: acted on once the pipe's children have ended (they got
// it from the terminal too, and one that chose to survive it is waited for).
void DeferBreak(int signal);
void ActOnDeferredBreak();

// Children the break handling kills (0 = none).
void SetRunningChild(std::int64_t pid);
void SetPipeChild(std::int64_t pid);
// A handle the shell has open while inspecting a file (-1 = none).
void SetOpenFileSlot(int handle);

}  // namespace kesh
