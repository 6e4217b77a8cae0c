// The parsed form of the command at the front of a line: worked out once,
// after the command's aliases and variables are expanded and its continuation
// lines read, and used by everything that runs it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands.h"
#include "core/redirect.h"

namespace kesh {

// What ends a command.
enum class CommandStop : std::uint8_t {
  End,             // the end of the line
  Separator,       // the command separator, or "%+"
  And,             // "&&": the rest runs when the command succeeded
  Or,              // "||": the rest runs when the command failed
  Pipe,            // "|": the rest reads the command's output
  PipeWithErrors,  // "|&": and its error output
};

// Where the command at the front of a line ends.
struct CommandSplit {
  std::size_t end = 0;  // the command is the line's text before end
  CommandStop stop = CommandStop::End;
  std::size_t restStart = 0;  // the rest of the line starts here
};

// The first stop at or after from outside quotes ("(" groups like a quote
// when groups is set). The scan may rewrite "%=" and "%+" in line. Nothing
// after an unclosed back-quote (reported).
std::optional<CommandSplit> SplitCommand(std::string& line, bool groups, std::size_t from = 0);

struct ParsedCommand : CommandSplit {
  std::string text;                       // the command that runs: redirections taken out, trimmed
  std::vector<Redirection> redirections;  // in the order written
  bool redirectionsUnreadable = false;    // an unclosed back-quote among them (reported)
  int index = -1;                         // table index of the internal command text names, or -1

  const CommandEntry* Entry() const { return index < 0 ? nullptr : &CommandAt(index); }
};

// Parses the command at the front of line. rules is the table entry found for
// the command before its variables were expanded: its W, G and R flags decide
// how the line is split and whether redirections are taken out. The scan may
// rewrite "%=" and "%+" in line. Nothing after an unclosed back-quote (reported).
// before, when given, is the lookup that found rules: its answer is kept
// while the command still begins as it did.
std::optional<ParsedCommand> ParseCommand(std::string& line, const CommandEntry* rules,
                                          const CommandLookup* before = nullptr);

// Runs the parsed command (its redirections already applied).
int RunCommand(const ParsedCommand& command);

// The command as written in line (echoed and logged), redirections and all.
inline std::string_view WrittenOf(std::string_view line, const ParsedCommand& command) {
  return line.substr(0, std::min(command.end, line.size()));
}

// The rest of the line after the command.
inline std::string_view RestOf(std::string_view line, const ParsedCommand& command) {
  return command.restStart < line.size() ? line.substr(command.restStart) : std::string_view();
}

}  // namespace kesh
