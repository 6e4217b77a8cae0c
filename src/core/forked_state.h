// What a copy of the shell made by fork (a pipe's receiving side) must not
// take over from its parent: each function drops one subsystem's record of
// the parent's commands in progress, children, open handles and nesting, so
// the copy starts from what a new program image would hold. The segments and
// queues among them are let go without removing their names (the parent
// still holds them). Defined beside the state they clear.
#pragma once
#include <string>
#include <vector>

#include "lists/lists.h"
#include "os/shared_memory.h"

namespace kesh {

void ForgetBreakState();         // core/breaks.cpp: the running children, the held break
void ForgetPipeChildren();       // core/pipe.cpp: the parent's pipes and their segments
void ForgetInheritedPipe();      // core/inherit.cpp: the segment the parent hands back into
void ForgetClosedPipeNotes();    // core/closed_pipe.cpp
void ForgetOutputState();        // core/output.cpp: per-handle kinds and modes
void ForgetRedirectionCounts();  // core/redirect.cpp
void ForgetLineNesting();        // core/process_line.cpp
void ForgetConsoleHandOver();    // core/launch_console.cpp
void ForgetExpansionState();     // expand/variables.cpp: nesting, and the three below
namespace functions {
void ForgetOpenHandles();  // expand/func_handles.cpp: @fileopen's handles (closed with the rest)
void ForgetFileSearch();   // expand/func_fileinfo.cpp: @findfirst's search
}  // namespace functions
void ForgetParentLists();  // lists: the list segments, shell segment and termination queue

// All of the above, and the shell record and options, in the order they depend on.
void ForgetParentState();

// The life of the copy: it lets go of its parent's state and then starts as
// the secondary shell that a new program image with these arguments ("/c"
// and the rest of the line) would be, taking over the batch state from
// segment, with the shell number its parent reserved for it. Never returns.
[[noreturn]] void RunForkedPipeChild(const std::vector<std::string>& arguments, const std::vector<int>& keepHandles,
                                     os::SharedMemory segment, ReservedShellNumber number);

}  // namespace kesh
