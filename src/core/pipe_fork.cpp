// The receiving side of a pipe as a copy of this shell made by fork: what a
// new program image of the shell would start from (its arguments, its
// environment, the inherit segment), and then the same start-up.
#include <string>
#include <vector>

#include "config/ini.h"
#include "config/options.h"
#include "core/forked_state.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "core/startup.h"
#include "lists/lists.h"
#include "os/environment_block.h"
#include "os/shell_fork.h"

namespace kesh {

void ForgetParentState() {
  // The segments first: each close needs the record that names it.
  ForgetPipeChildren();
  ForgetInheritedPipe();
  ForgetParentLists();
  ForgetBreakState();
  ForgetClosedPipeNotes();
  ForgetOutputState();
  ResetPaging();
  ForgetRedirectionCounts();
  ForgetLineNesting();
  ForgetConsoleHandOver();
  ForgetExpansionState();
  ForgetIniFileLoaded();
  TheShell() = Shell{};
  Options() = SessionOptions{};
}

void RunForkedPipeChild(const std::vector<std::string>& arguments, const std::vector<int>& keepHandles,
                        os::SharedMemory segment, ReservedShellNumber number) {
  int code = 1;
  try {
    // What StartProcess would hand the shell's program file.
    std::vector<std::string> environment = ChildEnvironment();
    const SessionOptions parentOptions = Options();
    ForgetParentState();
    os::ForgetParentResources(keepHandles);
    AdoptPipeSegment(std::move(segment));
    AdoptShellNumber(std::move(number), parentOptions);
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    os::ReplaceProcessEnvironment(std::move(environment));
    code = ShellMain(static_cast<int>(arguments.size()), argv.data(), os::ProcessEnvironment());
  } catch (...) {
    // Nothing may reach the parent's frames below: they are not this process's.
  }
  os::EndShellProcess(code);
}

}  // namespace kesh
