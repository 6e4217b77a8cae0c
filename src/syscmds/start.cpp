// START: a command in a new session (a tmux window inside tmux, else a
// terminal window under X or Wayland). A program runs there itself unless /K
// keeps a shell open; internal commands and aliases run in a copy of this
// shell with /C (or /K). /WAIT returns the session's exit code (3 when
// cancelled).
#include <optional>
#include <string>

#include "core/commands.h"
#include "core/launch.h"
#include "core/messages.h"
#include "lists/lists.h"
#include "syscmds/start_options.h"
#include "text/command_text.h"

namespace kesh {

int CmdStart(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  StartOptions options;
  const std::size_t at = ReadStartOptions(text, options);
  if (at == std::string::npos) return 2;
  const std::string command = text.substr(at);
  SessionStart start;
  start.title = options.title;
  start.background = options.background;
  start.related = options.wait;
  const std::optional<Argument> firstArgument = ArgumentAt(command, 0, CurrentArgumentRules());
  const std::string first = firstArgument ? firstArgument->text : std::string();
  const std::size_t afterFirst = firstArgument ? firstArgument->position + first.size() : command.size();
  const bool internal =
      !first.empty() && !options.programNext && (LookupCommand(first, false) >= 0 || FindAlias(first).has_value());
  if (first.empty() || internal || options.keep) {
    // This shell itself, told what to run.
    std::string inputs;
    if (!command.empty()) inputs = (options.keep ? "/K " : "/C ") + options.loadSwitch + command;
    start.inputs = inputs;
    return StartSession(start, first.empty() ? "START" : first);
  }
  start.program = SearchProgram(first);
  if (start.program.empty()) return ReportError(kUnknownCommand, first);
  const std::size_t argsAt = command.find_first_not_of(" \t", afterFirst);
  start.inputs = argsAt == std::string::npos ? std::string{} : command.substr(argsAt);
  return StartSession(start, first);
}

}  // namespace kesh
