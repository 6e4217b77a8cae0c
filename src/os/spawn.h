// Program start by a child that shares the shell's memory until it runs the
// program (clone with CLONE_VM and CLONE_VFORK, no page tables copied). The
// child does only what this shell needs: the C library's posix_spawn sets each
// of the 64 signals back in the child, this one only those the shell ignores.
#pragma once
#include <csignal>
#include <span>
#include <sys/types.h>

namespace kesh::os::detail {

struct SpawnPlan {
  const char* program = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  // -1: the child stays in the shell's process group; 0: it leads a new one;
  // above 0: it joins that group.
  pid_t processGroup = -1;
  int terminal = -1;          // with processGroup 0: given to the new group
  std::span<const int> keep;  // handles 3 to 9 the child keeps, in order
  sigset_t resetToDefault{};  // dispositions set back to the default
  bool emptyMask = true;      // the mask to be emptied (it is not known empty)
};

// 0 with child set, or the errno of the step that failed in the child (which
// is collected then).
int SpawnProgram(const SpawnPlan& plan, pid_t& child);

// Every descriptor from 3 up but keep (in order): closed, or with flags
// CLOSE_RANGE_CLOEXEC marked to close when a program is started. false when
// the system could not.
bool CloseUnkeptHandles(std::span<const int> keep, unsigned flags = 0);

}  // namespace kesh::os::detail
