// DETACH: a command as a detached process (a new session, standard handles on
// /dev/null unless redirected). A program runs directly; an internal command,
// an alias or a line with redirections or pipes runs in a copy of this shell
// with /c and the whole line.
#include <cstdint>
#include <optional>
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "text/command_text.h"

namespace kesh {

int CmdDetach(int argc, char** argv) {
  const std::string line = ArgumentText(argc, argv);
  const std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos) return ShowUsage("command");
  const std::string command = line.substr(at);
  const std::optional<Argument> firstArgument = ArgumentAt(command, 0, CurrentArgumentRules());
  const std::string first = firstArgument ? firstArgument->text : std::string();
  const std::size_t afterFirst = firstArgument ? firstArgument->position + first.size() : 0;
  const bool internal = LookupCommand(first, false) >= 0 || FindAlias(first).has_value();
  std::string program;
  if (!internal && command.find_first_of("<>|&") == std::string::npos) program = SearchProgram(first);
  std::int64_t pid = 0;
  int error = 0;
  if (!program.empty()) {
    const std::size_t argsAt = command.find_first_not_of(" \t", afterFirst);
    error = StartDetached(program, argsAt == std::string::npos ? std::string{} : command.substr(argsAt), pid);
  } else {
    error = StartDetached(TheShell().shellPath, "/c " + command, pid);
  }
  if (error) return ReportError(error, command);
  Print("The process ID is %d\n", pid);
  return 0;
}

}  // namespace kesh
