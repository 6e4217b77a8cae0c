// A command that is not internal: a program, batch file or script found by
// the program search, or the UNKNOWN_CMD alias, or "Unknown command".
#include <cctype>
#include <string>

#include "core/commands.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/shell.h"
#include "text/ascii.h"
#include "expand/expand.h"
#include "lists/lists.h"

namespace kesh {
namespace {

constexpr int kMaxUnknownNesting = 10;
constexpr std::size_t kUnknownLineMax = 1024;

// The program name: cut at a back-quote or "=" after its first character
// (outside double quotes), escapes translated.
std::string ProgramName(std::string_view word) {
  std::string name;
  bool quoted = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '"') quoted = !quoted;
    if (i > 0 && !quoted && (c == '`' || c == '=')) break;
    name += c;
  }
  TranslateEscapes(name);
  return name;
}

int RunUnknownCommand(std::string_view command, const std::string& upperName) {
  Shell& sh = TheShell();
  if (!FindAlias("UNKNOWN_CMD")) {
    NoteStatus(kUnknownCommandStatus);
    return ReportError(kUnknownCommand, upperName);
  }
  if (++sh.unknownCmdDepth > kMaxUnknownNesting) {
    sh.unknownCmdDepth = 0;
    return ReportError(kUnknownCmdLoop, command);
  }
  if (command.size() + 14 > kUnknownLineMax) return ReportError(kCommandLineTooLong);
  sh.line = "UNKNOWN_CMD " + std::string(command);
  const std::string line = sh.line;
  const int result = ProcessLine(line, false);
  sh.unknownCmdDepth = 0;
  return result;
}

}  // namespace

int RunExternal(std::string_view command, std::string_view name) {
  const std::string typed = ProgramName(name);
  const std::string upper = UpperCopy(typed);
  if (typed.find_first_of("[?*") != std::string::npos) return RunUnknownCommand(command, upper);
  // A name in double quotes ("C:\My Tools\x") is searched without them.
  std::string unquoted = typed;
  std::erase(unquoted, '"');
  const std::string found = SearchProgram(unquoted);
  if (found.empty()) return RunUnknownCommand(command, upper);
  if (TheShell().atState)
    SetEnvVar("CMDLINE", "");
  else
    SetEnvVar("CMDLINE", command);
  // The arguments follow the name as it was written.
  std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) start = 0;
  const std::string_view arguments = command.substr(std::min(command.size(), start + name.size()));
  return LaunchProgram(found, arguments, command);
}

}  // namespace kesh
