// Dispatch of one command: a "(" group, a drive change, an internal command
// (with its argument vector), a directory change or an external program.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "batch/batch.h"
#include "text/byte_set.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/continuation.h"
#include "core/messages.h"
#include "core/parse_command.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "expand/expand.h"
#include "filecmds/files.h"
#include "os/files.h"

namespace kesh {
namespace {

constexpr std::size_t kMaxCommandName = 9;
constexpr int kMaxArguments = 255;  // the name and 254 arguments

bool IsNameStop(char c, bool colonIsName, char separator, char switchChar) {
  static constexpr ByteSet kStops(" \t;,.\"`\\+=<>|");
  if (c == separator || c == switchChar) return true;
  if (c == ':') return !colonIsName;
  return kStops.Has(c);
}

// The table index of a command name as written. The same few names come again
// and again in a loop, so the last answers are kept, each word as written
// (at most nine characters).
int FindCommandOfWord(std::string_view word) {
  struct Remembered {
    std::array<char, kMaxCommandName> text{};
    std::uint8_t length = 0xFF;  // none yet
    int index = -1;
  };
  static std::array<Remembered, 8> remembered;
  static std::size_t next = 0;
  for (const Remembered& r : remembered)
    if (r.length == word.size() && std::string_view(r.text.data(), r.length) == word) return r.index;
  Remembered& r = remembered[next];
  next = (next + 1) % remembered.size();
  r.length = static_cast<std::uint8_t>(word.size());
  std::copy(word.begin(), word.end(), r.text.begin());
  r.index = FindCommandByName(word);
  return r.index;
}

bool IsBlankOrComma(char c) { return c == ' ' || c == '\t' || c == ','; }

// Whether the first argument is "/?"; only text whose first word begins with
// the switch character is split to see.
bool AsksForHelp(std::string_view arguments) {
  const char switchChar = Options().SwitchChar;
  const std::size_t at = arguments.find_first_not_of(" \t,");
  if (at == std::string_view::npos || arguments[at] != switchChar) return false;
  const std::string first = NthArg(arguments, 0);
  return first.size() == 2 && first[0] == switchChar && first[1] == '?';
}

// The first word of a command that is not internal. A word that begins as a
// path written with "/" ("/usr/bin/x", "./configure", "../tool", "d:/bin/x")
// runs to the first blank: read as a switch, its "/" would cut it into a name
// no program has. So does one that, taken whole, names an existing file
// ("test/run.sh"): cut at its "/" it would run another program ("test").
std::string CommandWord(std::string_view command) {
  const std::string whole(command.substr(0, command.find_first_of(" \t")));
  const bool drive = command.size() > 2 && std::isalpha(static_cast<unsigned char>(command[0])) && command[1] == ':' &&
                     command[2] == '/';
  const bool hostPath = drive || command.starts_with('/') || command.starts_with("./") || command.starts_with("../");
  if (hostPath) return whole;
  if (whole.find('/') != std::string::npos && whole.find_first_of("\"`") == std::string::npos &&
      os::IsRegularFile(whole))
    return whole;
  return NthArg(command, 0);
}

}  // namespace

namespace {

// The command text names; n becomes the length of the name read.
int LookupName(std::string_view text, bool includeDisabled, std::size_t& n) {
  const bool colonIsName = text.size() > 1 && text[1] == ':';
  const SessionOptions& o = Options();
  n = 0;
  while (n < text.size() && !IsNameStop(text[n], colonIsName, o.CommandSep, o.SwitchChar)) ++n;
  // A longer word is no command name (its first nine letters are not one either).
  if (n == 0 || n > kMaxCommandName) return -1;
  const int index = FindCommandOfWord(text.substr(0, n));
  if (index < 0) return -1;
  const CommandEntry& entry = CommandAt(index);
  if (!(entry.extra & kBackslashOk) && n < text.size() && text[n] == '\\') return -1;
  if (!includeDisabled && CommandDisabled(index)) return -1;
  return index;
}

}  // namespace

int LookupCommand(std::string_view text, bool includeDisabled) {
  std::size_t n = 0;
  return LookupName(text, includeDisabled, n);
}

CommandLookup LookupCommandOnce(std::string_view text) {
  CommandLookup found;
  std::size_t n = 0;
  found.index = LookupName(text, false, n);
  if (found.index < 0) return found;
  // The name and its stop byte are all of the text the answer depended on
  // (the colon test reads the second byte, within them too).
  const std::size_t read = std::min(n + 1, text.size());
  std::copy_n(text.begin(), read, found.read.begin());
  found.size = static_cast<std::uint8_t>(read);
  found.toEnd = n == text.size();
  found.separator = Options().CommandSep;
  found.switchChar = Options().SwitchChar;
  return found;
}

int LookupCommandAgain(std::string_view text, const CommandLookup& before) {
  const SessionOptions& o = Options();
  const bool same = before.index >= 0 && o.CommandSep == before.separator && o.SwitchChar == before.switchChar &&
                    text.size() >= before.size && (!before.toEnd || text.size() == before.size) &&
                    std::equal(before.read.begin(), before.read.begin() + before.size, text.begin()) &&
                    !CommandDisabled(before.index);
  return same ? before.index : LookupCommand(text, false);
}

namespace {

struct SplitRules {
  bool escapes;   // S: escapes translated, back-quotes removed
  bool grouping;  // back-quotes and double quotes group
  char escape;
};

// The end of a back-quoted or double-quoted part that opens at i.
std::size_t QuotedPartEnd(std::string& buffer, std::size_t i, const SplitRules& rules) {
  const char quote = buffer[i];
  const bool strip = rules.escapes && quote == '`';
  if (strip)
    buffer.erase(i, 1);
  else
    ++i;
  while (i < buffer.size() && buffer[i] != quote) {
    if (strip && buffer[i] == rules.escape) TranslateEscapeAt(buffer, i);
    ++i;
  }
  if (i < buffer.size()) {
    if (strip)
      buffer.erase(i, 1);
    else
      ++i;
  }
  return i;
}

// The end of the argument that starts at i.
std::size_t ArgumentEnd(std::string& buffer, std::size_t i, const SplitRules& rules) {
  while (i < buffer.size() && !IsBlankOrComma(buffer[i])) {
    const char c = buffer[i];
    if (rules.grouping && (c == '`' || c == '"')) {
      i = QuotedPartEnd(buffer, i, rules);
      continue;
    }
    if (rules.escapes && c == rules.escape) TranslateEscapeAt(buffer, i);
    ++i;
  }
  return i;
}

}  // namespace

int BuildArgs(std::string_view name, std::string_view text, CommandHandler handler, std::uint8_t flags) {
  if ((flags & kCloseBatch) && BatchRunning()) CloseBatchFile();
  const SessionOptions& o = Options();
  const SplitRules rules{(flags & kEscapes) != 0, !(o.ExpansionFlags & kNoQuotes), o.EscapeChar};

  std::string buffer(text);
  // Fixed arrays on the stack: a command's arguments cost no allocation.
  std::array<std::size_t, kMaxArguments> starts, ends;
  std::size_t count = 0;
  std::size_t i = buffer.find_first_not_of(" \t");
  if (i == std::string::npos) i = buffer.size();
  while (i < buffer.size() && count + 1 < kMaxArguments) {
    starts[count] = i;
    i = ArgumentEnd(buffer, i, rules);
    ends[count++] = i;
    while (i < buffer.size() && IsBlankOrComma(buffer[i])) ++i;
  }
  TheShell().argumentText = buffer;
  if (flags & kTerminate)
    for (std::size_t k = 0; k < count; ++k)
      if (ends[k] < buffer.size()) buffer[ends[k]] = '\0';

  std::string argv0(name);
  std::array<char*, kMaxArguments + 1> argv;
  argv[0] = argv0.data();
  for (std::size_t k = 0; k < count; ++k) argv[k + 1] = buffer.data() + starts[k];
  argv[count + 1] = nullptr;
  if (!handler) return 0;
  // What one command writes to one handle goes out in one piece (flushed
  // before input, another handle, a program, and at the command's end).
  BufferedOutput collect;
  return handler(static_cast<int>(count + 1), argv.data());
}

int ShowCommandHelp(int index) {
  const CommandEntry& entry = CommandAt(index);
  TheShell().currentCommandName = entry.name;
  return ShowHelp(entry.name, entry.usage);
}

int RunInternal(std::string_view command, int index) {
  if (index < 0) return -1;
  const CommandEntry& entry = CommandAt(index);
  Shell& sh = TheShell();
  const std::size_t nameLength = std::strlen(entry.name);
  sh.currentCommandName.assign(entry.name, nameLength);
  const std::string_view after = command.substr(nameLength);
  if (AsksForHelp(after)) return ShowCommandHelp(index);
  if ((entry.flags & kBatchOnly) && !BatchRunning()) {
    ReportError(kOnlyInBatch, entry.name);
    return 1;
  }
  int result = BuildArgs(command.substr(0, nameLength), after, entry.handler, entry.flags);
  if (result == 3 && (Batch().interrupts & kErrorHandlerPending))
    result = sh.lastResult;
  else
    sh.lastResult = IsReservedResult(result) ? 0 : result;
  if ((entry.extra & kSetsErrorLevel) && !IsReservedResult(result)) sh.errorLevel = result;
  return result;
}

int RunInternal(std::string_view command) { return RunInternal(command, LookupCommand(command, false)); }

namespace {

constexpr int kNotLookedUp = -2;

// A "(" group runs its inside as a line of its own.
int RunGroup(std::string_view command) {
  std::string group(command);
  if (ContinueGroup(group, 0, true) == BlockExit) return BlockExit;
  const bool hidden = HidePipeState();
  TheShell().line = group;
  const std::string inside = group;
  const int result = ProcessLine(inside, false);
  RestorePipeState(hidden);
  return result;
}

// index is the command's table entry, or kNotLookedUp.
int Dispatch(std::string_view command, int index) {
  if (command.empty()) return 0;
  if (command[0] == '(') return RunGroup(command);
  if (command.size() >= 2 && command[1] == ':' && (command.size() == 2 || std::strchr(" \t,", command[2])))
    return ChangeDirectory(command.substr(0, 2), true);
  const int result = RunInternal(command, index == kNotLookedUp ? LookupCommand(command, false) : index);
  if (result != -1) return result;
  const std::string first = CommandWord(command);
  if (!first.empty() && (first.back() == '\\' || first.back() == '/')) {
    TheShell().currentCommandName = "CDD";
    return BuildArgs("cdd", command, CmdCdd, kEscapes);
  }
  return RunExternal(command, first);
}

// The status of a command that ran others (a batch file, FOR, a group) is
// what they left, unless it failed of its own where they did not.
int DispatchNoted(std::string_view command, int index) {
  if (command.empty()) return 0;
  Shell& sh = TheShell();
  const unsigned notesBefore = sh.statusCount;
  const int result = Dispatch(command, index);
  if (!IsReservedResult(result) && (sh.statusCount == notesBefore || (result != 0 && sh.lastStatus == 0)))
    NoteStatus(result);
  return result;
}

}  // namespace

int RunCommand(std::string_view command) { return DispatchNoted(command, kNotLookedUp); }

int RunCommand(const ParsedCommand& command) { return DispatchNoted(command.text, command.index); }

}  // namespace kesh
