// A copy of the running shell made by fork, in place of starting the shell's
// program file again: the receiving side of a pipe starts from the state it
// already holds. The os layer's part of becoming that copy: descriptors,
// signals, the terminal, the process group and the environment.
#pragma once
#include <string>
#include <vector>

#include "os/process.h"

namespace kesh::os {

struct ForkRequest {
  // Handles 3 to 9 the copy keeps (those a redirection gave it), as for a
  // program; every other descriptor above 2 is closed in the copy.
  std::vector<int> keepHandles;
  bool jobControl = false;  // join (or start) the line's process group, as a program does
};

// Forks this process: 0 or a system error. In the parent pid is the copy's
// id; in the copy pid is 0, its process group is set, and nothing of the
// parent's signal state is pending or held. The copy must then let go of
// what it inherited (ForgetParentResources) before it opens anything.
int ForkShell(const ForkRequest& request, ProcessId& pid);
// In the copy: drops what belonged to the parent in this layer (terminal
// modes and screen shadow, keyboard read-ahead, job control, temporaries to
// remove, named pipes waiting for a peer) and closes the descriptors a new
// program image would not have had.
// The shared segments of the layers above are let go before this.
void ForgetParentResources(const std::vector<int>& keepHandles);
// A descriptor from 10 up that the copy opened before ForgetParentResources
// and keeps.
void KeepInForkedCopy(int fd);
// True in a copy made by ForkShell.
bool IsForkedCopy();
// The copy's environment from now on (what getenv reads), as a new program
// image would have received it.
void ReplaceProcessEnvironment(std::vector<std::string> entries);
// Ends the process with code after its own clean-up has run: a forked copy
// skips the exit handlers and static destructors of the image it shares
// with its parent.
[[noreturn]] void EndShellProcess(int code);

}  // namespace kesh::os
