// Forking the shell and dropping, in the copy, what belonged to the parent.
#include "os/shell_fork.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "os/errors.h"
#include "os/named_pipe.h"
#include "os/replace_file.h"
#include "os/shared_objects.h"
#include "os/signals.h"
#include "os/terminal.h"

extern char** environ;

namespace kesh::os {
namespace {

bool gForkedCopy = false;

// Descriptors 3 to 9 are the redirection slots: only the kept ones stay.
// Everything from 10 up is the parent's own.
void CloseInherited(std::vector<int> keep) {
  std::sort(keep.begin(), keep.end());
  unsigned from = 3;
  for (int fd : keep) {
    if (fd < static_cast<int>(from) || fd > 9) continue;
    if (static_cast<unsigned>(fd) > from) ::close_range(from, static_cast<unsigned>(fd) - 1, 0);
    from = static_cast<unsigned>(fd) + 1;
  }
  if (from <= 9) ::close_range(from, 9, 0);
  ::close_range(10, ~0U, 0);
}

}  // namespace

int ForkShell(const ForkRequest& request, ProcessId& pid) {
  pid = 0;
  const LineGroupJoin join = PrepareLineGroup(request.jobControl);
  // Nothing buffered may be written twice.
  std::fflush(nullptr);
  // What the copy would read of its signals for its programs is the same here.
  NoteInheritedIgnores();
  const pid_t child = ::fork();
  if (child < 0) return ErrorFromErrno(errno);
  if (child == 0) {
    gForkedCopy = true;
    ForgetSignalsOfParent();
    JoinLineGroup(0, join);
    return 0;
  }
  JoinLineGroup(child, join);
  pid = child;
  return 0;
}

void ForgetParentResources(const std::vector<int>& keepHandles) {
  ForgetTerminalOfParent();
  ForgetScreenOfParent();
  ForgetKeyboardOfParent();
  ForgetJobControl();
  ForgetPendingTemporaries();
  ForgetNamedPipesOfParent();
  CloseInherited(keepHandles);
  detail::ForgetCreationLockOfParent();
}

bool IsForkedCopy() { return gForkedCopy; }

void ReplaceProcessEnvironment(std::vector<std::string> entries) {
  // Kept for the life of the process: environ points into it.
  static std::vector<std::string> strings;
  static std::vector<char*> pointers;
  strings = std::move(entries);
  pointers.clear();
  for (std::string& entry : strings) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  environ = pointers.data();
}

void EndShellProcess(int code) {
  if (!gForkedCopy) std::exit(code);
  std::fflush(nullptr);
  ::_exit(code);
}

}  // namespace kesh::os
