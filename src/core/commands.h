// The command table and the command-line processor's operations that every
// command uses: argument splitting, switch parsing and running command lines.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesh {

using CommandHandler = int (*)(int argc, char** argv);

enum CommandFlags : std::uint8_t {
  kExpand = 0x01,      // E: variables expanded before the command runs
  kRedirect = 0x02,    // R: redirection applied by the dispatcher
  kEscapes = 0x04,     // S: escapes translated, back-quotes removed when splitting
  kTerminate = 0x08,   // T: each argument cut off with a NUL
  kGroups = 0x10,      // G: parentheses group; "(" at the end continues the line
  kCloseBatch = 0x20,  // C: the batch file is closed before the command runs
  kBatchOnly = 0x40,   // B: only valid in a batch file
};
enum CommandExtra : std::uint8_t {
  kSetsErrorLevel = 0x02,  // L
  kBackslashOk = 0x04,     // P: the name may be followed directly by a backslash
  kWholeLine = 0x08,       // W: the rest of the line belongs to the command
};

// One row of the command table.
struct CommandEntry {
  const char* name;  // upper case
  CommandHandler handler;
  std::uint8_t flags;      // CommandFlags
  std::uint8_t extra;      // CommandExtra
  std::string_view usage;  // the usage line after the name, "" when none
};

// The table, sorted by name.
std::span<const CommandEntry> Commands();
inline const CommandEntry& CommandAt(int index) { return Commands()[static_cast<std::size_t>(index)]; }
// SETDOS /I: a disabled command is found by LookupCommand only when asked for.
bool CommandDisabled(int index);
void SetCommandDisabled(int index, bool disabled);
// Index in the table or -1.
int LookupCommand(std::string_view text, bool includeDisabled);
// What a lookup read of a text: the name and the byte that ended it (none at
// the text's end), and the settings that decide where a name ends. A text
// that still begins with those bytes under those settings names the same
// command, so a line's command is looked up once, not again after expansion.
struct CommandLookup {
  int index = -1;
  std::array<char, 10> read{};
  std::uint8_t size = 0;
  bool toEnd = false;  // the name ran to the text's end
  char separator = 0;
  char switchChar = 0;
};
// LookupCommand (disabled commands not found), remembering what it read.
CommandLookup LookupCommandOnce(std::string_view text);
// The command text names: before's when text still begins as before's did.
int LookupCommandAgain(std::string_view text, const CommandLookup& before);

// Reads one line from handle into line (at most max characters): from the
// console through the line editor, from the batch file's memory image
// (kMemoryImageHandle), or from a file, pipe or device. Returns the number of
// characters consumed, line end included; 0 at end of input. A longer line
// is cut at max (its rest is the next line) unless tooLong is given: then it
// is consumed whole, line is left empty and *tooLong set.
int ReadLine(int handle, std::string& line, std::size_t max, bool interactive, bool* tooLong = nullptr);
// The line at the start of raw: its text up to CR, LF or Ctrl+Z (and up to a
// NUL within it) goes into line; returns the count consumed (one CR and then
// one LF after the text are consumed with it).
std::size_t TakeLine(std::string_view raw, std::string& line);
// Where the line at the start of raw ends: its first CR, LF or Ctrl+Z, or the size.
inline std::size_t LineEndIn(std::string_view raw) {
  std::size_t i = 0;
  for (;;) {
    // Eight bytes at a time past text without a byte below 0x1B: the test
    // finds whether a word holds such a byte, never where.
    while (i + 8 <= raw.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, raw.data() + i, sizeof word);
      if (((word - 0x1B1B1B1B1B1B1B1Bull) & ~word & 0x8080808080808080ull) != 0) break;
      i += 8;
    }
    const std::size_t stop = std::min(i + 8, raw.size());
    for (; i < stop; ++i) {
      const char c = raw[i];
      // Text bytes are tested once; only control bytes need the three compares.
      if (static_cast<unsigned char>(c) <= 0x1A && (c == '\r' || c == '\n' || c == '\x1a')) return i;
    }
    if (i == raw.size()) return i;
  }
}
// TakeLine for a line whose end (LineEndIn) is known.
inline std::size_t TakeLineEndingAt(std::string_view raw, std::size_t end, std::string& line) {
  // The line is a C string: a NUL ends its text (what follows, up to the line
  // end, is consumed with it).
  const std::string_view text = raw.substr(0, end);
  line.assign(text.substr(0, std::min(text.find('\0'), text.size())));
  std::size_t consumed = end;
  if (consumed < raw.size() && raw[consumed] == '\r') ++consumed;
  if (consumed < raw.size() && raw[consumed] == '\n') ++consumed;
  return consumed;
}
// Runs text as a command line with the batch state set aside (variable
// functions that run a command).
int ProcessCountedText(std::string_view text);
// Builds the argument vector of an internal command from text and calls handler.
int BuildArgs(std::string_view name, std::string_view text, CommandHandler handler, std::uint8_t flags);
// Appends a command (historyLog false) or a typed line (true) to the command
// or history log; the logging commands define it.
void AppendToLog(std::string_view text, bool historyLog);
// Shows the help text of a command (name followed by "/?").
int ShowCommandHelp(int index);

// Runs a command line. interactive: typed at the prompt.
int ProcessLine(std::string_view line, bool interactive);
// Runs one command (a group, a drive change, an internal command, a directory
// change or a program); the line processor runs the parsed form (parse_command.h).
int RunCommand(std::string_view command);
int RunInternal(std::string_view command);  // -1 when not internal
// The same with the command's table index already looked up (-1: none).
int RunInternal(std::string_view command, int index);
// Table index of an exact name (case-insensitive), or -1.
int FindCommandByName(std::string_view name);
int RunExternal(std::string_view command, std::string_view name);

// Position of the first stop outside quotes, the end of the text, or -1 after
// reporting "No closing quote". Empty stops means the default stops (separators).
// The text may be rewritten ("%=" becomes the escape character, "%+" CommandSep).
long FindUnquoted(std::string& text, std::string_view stops, std::string_view quotes, std::size_t from = 0);
// How arguments are cut apart: at blanks and tabs, at commas while they
// delimit, and before a switch; quotes (and "[" with brackets) group.
struct ArgumentRules {
  char switchChar = '/';  // a switch starts a new argument
  bool commaDelimits = true;
  bool brackets = false;  // "[" groups like a quote
};
// The rules of the current command: the session's switch character and the
// comma state (off while a condition is read, see EvaluateCondition).
ArgumentRules CurrentArgumentRules();
struct Argument {
  std::string text;          // at most 511 characters
  std::size_t position = 0;  // where it starts in its source text
};
// Argument n (from 0) of text, or nothing.
std::optional<Argument> ArgumentAt(std::string_view text, std::size_t n, const ArgumentRules& rules);
// The n-th argument (from 0) of text under the current rules, at most 511
// characters; empty when none. (ArgumentAt also tells where it starts and
// takes other rules, such as "[" grouping.)
std::string NthArg(std::string_view text, std::size_t n);
// Every argument of text, in order, as NthArg gives each.
std::vector<std::string> AllArgs(std::string_view text);
// The argument delimiters of the current rules: blank, tab, comma (while it delimits) and SwitchChar.
std::string ArgumentDelimiters();
// The next argument of text at or after from: its start and end; from moves
// past it. false when there is none (or after "No closing quote"). The scan
// may rewrite "%=" in text.
bool NextArgument(std::string& text, std::size_t& from, const ArgumentRules& rules, std::size_t& start,
                  std::size_t& end);
// The same under the current rules, with "[" grouping when quotes has it.
bool NextArgument(std::string& text, std::size_t& from, std::string_view quotes, std::size_t& start, std::size_t& end);
// Switch parsing: bit i of result is letter i of letters. 0, or 2 after an error.
int ParseSwitches(std::string& text, std::string_view letters, std::uint32_t& result, bool leadingOnly);
long ParseSwitchWord(std::string_view word, std::string_view letters);

// Command handlers, each defined by its subsystem.
// clang-format off
#define KESH_COMMAND_HANDLERS(X) \
  X(CmdAttrib) \
  X(CmdBeep) \
  X(CmdCall) \
  X(CmdCd) \
  X(CmdCdd) \
  X(CmdChcp) \
  X(CmdCls) \
  X(CmdColor) \
  X(CmdCopy) \
  X(CmdDate) \
  X(CmdDel) \
  X(CmdDelay) \
  X(CmdDescribe) \
  X(CmdDetach) \
  X(CmdDir) \
  X(CmdDirs) \
  X(CmdDo) \
  X(CmdDpath) \
  X(CmdDrawBox) \
  X(CmdDrawLine) \
  X(CmdEcho) \
  X(CmdEchos) \
  X(CmdEndLocal) \
  X(CmdEset) \
  X(CmdExcept) \
  X(CmdExit) \
  X(CmdFfind) \
  X(CmdFor) \
  X(CmdFree) \
  X(CmdGlobal) \
  X(CmdGosub) \
  X(CmdGoto) \
  X(CmdHelp) \
  X(CmdHistory) \
  X(CmdIf) \
  X(CmdInput) \
  X(CmdKeybd) \
  X(CmdKeys) \
  X(CmdList) \
  X(CmdListCommands) \
  X(CmdLoadBtm) \
  X(CmdLog) \
  X(CmdMd) \
  X(CmdMemory) \
  X(CmdMove) \
  X(CmdOn) \
  X(CmdPath) \
  X(CmdPause) \
  X(CmdPopd) \
  X(CmdPrompt) \
  X(CmdPushd) \
  X(CmdQuit) \
  X(CmdRd) \
  X(CmdReboot) \
  X(CmdRem) \
  X(CmdRen) \
  X(CmdReturn) \
  X(CmdScreen) \
  X(CmdScrPut) \
  X(CmdSelect) \
  X(CmdSet) \
  X(CmdSetdos) \
  X(CmdSetLocal) \
  X(CmdShift) \
  X(CmdStart) \
  X(CmdTee) \
  X(CmdText) \
  X(CmdTime) \
  X(CmdTimer) \
  X(CmdType) \
  X(CmdUnset) \
  X(CmdVer) \
  X(CmdVerify) \
  X(CmdVol) \
  X(CmdWindow) \
  X(CmdY)
// clang-format on

#define KESH_DECLARE_HANDLER(name) int name(int argc, char** argv);
KESH_COMMAND_HANDLERS(KESH_DECLARE_HANDLER)
#undef KESH_DECLARE_HANDLER

}  // namespace kesh
