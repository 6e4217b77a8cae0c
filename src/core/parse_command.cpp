// ParseCommand: where the command at the front of a line ends, what ends it,
// where the rest starts, its redirections and its table entry.
#include "core/parse_command.h"

#include "config/options.h"
#include "core/scanner.h"
#include "text/byte_set.h"

namespace kesh {
namespace {

// A test a byte: the library's find_first_not_of looks each byte up in the set.
void TrimCommand(std::string& text) {
  static constexpr ByteSet kLeading(", \t\n\f\r"), kTrailing(" \t\r\n");
  std::size_t end = text.size();
  while (end > 0 && kTrailing.Has(text[end - 1])) --end;
  std::size_t first = 0;
  while (first < end && kLeading.Has(text[first])) ++first;
  text.resize(end);
  text.erase(0, first);
}

// The kind of stop at the split point and the length of its text.
void ReadStop(std::string_view line, CommandSplit& command) {
  const std::size_t at = command.end;
  if (at >= line.size()) {
    command.stop = CommandStop::End;
    command.restStart = line.size();
    return;
  }
  const char next = at + 1 < line.size() ? line[at + 1] : '\0';
  std::size_t length = 1;
  if (line[at] == '|') {
    if (next == '|') {
      command.stop = CommandStop::Or;
      length = 2;
    } else if (next == '&') {
      command.stop = CommandStop::PipeWithErrors;
      length = 2;
      // "|&&" is read as "|&" too: the second "&" goes with it.
      if (at + 2 < line.size() && line[at + 2] == '&') length = 3;
    } else {
      command.stop = CommandStop::Pipe;
    }
  } else if (line[at] == '&' && next == '&') {
    command.stop = CommandStop::And;
    length = 2;
  } else {
    command.stop = CommandStop::Separator;
  }
  command.restStart = at + length;
}

}  // namespace

std::optional<CommandSplit> SplitCommand(std::string& line, bool groups, std::size_t from) {
  if (HoldsNoStop(line, from, groups)) return CommandSplit{line.size(), CommandStop::End, line.size()};
  const long split = FindUnquoted(line, "", groups ? "`\"(" : "`\"", from);
  if (split < 0) return std::nullopt;
  CommandSplit command;
  command.end = static_cast<std::size_t>(split);
  ReadStop(line, command);
  return command;
}

std::optional<ParsedCommand> ParseCommand(std::string& line, const CommandEntry* rules, const CommandLookup* before) {
  ParsedCommand command;
  bool mayRedirect = true;  // a "<" or ">" may be in the command
  if (rules && (rules->extra & kWholeLine)) {
    command.end = command.restStart = line.size();
  } else {
    // Parentheses group like quotes for a command that begins with "(" and
    // for the commands that carry groups (IF, FOR, ...).
    const bool groups = (!line.empty() && line[0] == '(') || (rules && (rules->flags & kGroups));
    if (HoldsNoStop(line, 0, groups, &mayRedirect)) {
      command.end = command.restStart = line.size();
    } else {
      const auto split = SplitCommand(line, groups);
      if (!split) return std::nullopt;
      static_cast<CommandSplit&>(command) = *split;
      mayRedirect = true;
    }
  }
  command.text = line.substr(0, command.end);
  const bool redirects = !(Options().ExpansionFlags & kNoRedirection) && (!rules || (rules->flags & kRedirect));
  if (redirects && mayRedirect) command.redirectionsUnreadable = !TakeRedirections(command.text, command.redirections);
  TrimCommand(command.text);
  command.index = before ? LookupCommandAgain(command.text, *before) : LookupCommand(command.text, false);
  return command;
}

}  // namespace kesh
