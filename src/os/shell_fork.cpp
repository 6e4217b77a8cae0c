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
#include "os/spawn.h"
#include "os/terminal.h"

extern char** environ;

namespace kesh::os {
namespace {

bool gForkedCopy = false;

std::vector<int>& KeptByCopy() {
  static std::vector<int> kept;
  return kept;
}

// Descriptors 3 to 9 are the redirection slots: only the kept ones stay.
// Everything from 10 up is the parent's own, but what the copy opened itself.
void CloseInherited(const std::vector<int>& slots) {
  std::vector<int> keep;
  for (const int fd : slots)
    if (fd >= 3 && fd <= 9) keep.push_back(fd);
  keep.insert(keep.end(), KeptByCopy().begin(), KeptByCopy().end());
  KeptByCopy().clear();
  std::sort(keep.begin(), keep.end());
  detail::CloseUnkeptHandles(keep);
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

void KeepInForkedCopy(int fd) { KeptByCopy().push_back(fd); }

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
