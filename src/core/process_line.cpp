// ProcessLine: one command line split at separators, "&&", "||" and pipes;
// each command expanded, redirected and run in turn.
#include <cstring>

#include "batch/batch.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/continuation.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "text/ascii.h"
#include "expand/dates.h"
#include "expand/expand.h"
#include "os/files.h"
#include "os/signals.h"

namespace kesh {
namespace {

// Nesting of ProcessLine: the guard that keeps recursion (aliases, groups,
// UNKNOWN_CMD, batch calls) from running the stack out.
constexpr int kMaxNesting = 160;
int gNesting = 0;

struct NestingGuard {
  NestingGuard() { ++gNesting; }
  ~NestingGuard() { --gNesting; }
};

enum class Condition { None, And, Or };

void StripLeading(std::string& text, const char* chars) {
  const std::size_t n = text.find_first_not_of(chars);
  text.erase(0, n == std::string::npos ? text.size() : n);
}

void StripTrailing(std::string& text, const char* chars) {
  const std::size_t n = text.find_last_not_of(chars);
  text.erase(n == std::string::npos ? 0 : n + 1);
}

bool InterruptPending() { return (Batch().interrupts & kBreakPending) != 0 || OutputPipeClosing(); }

// The "?" prefix: asks before the command runs. false when the answer is no.
bool AskPrefix(std::string& command) {
  if (command.empty() || command[0] != '?' || !os::IsConsole(os::kStdIn)) return true;
  std::size_t at = command.find_first_not_of(" \t", 1);
  if (at == std::string::npos) return true;
  const char c = command[at];
  if (c == '>' || c == '|' || c == Options().CommandSep) return true;
  std::string prompt;
  std::size_t start = at;
  if (c == '"') {
    const std::size_t close = command.find('"', at + 1);
    prompt = command.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    start = close == std::string::npos ? command.size() : close + 1;
  } else {
    prompt = command.substr(at);
  }
  if (AskYesNo(prompt, false) != 'Y') return false;
  command.erase(0, start);
  StripLeading(command, " \t");
  return true;
}

bool IsRemark(const std::string& first) { return EqualNoCase(first, "REM"); }

// Skips the commands that a failed "&&" or a successful "||" excludes.
// Returns false when the scan failed (the line ends).
bool SkipConditional(std::string& text, Condition& condition, int result) {
  while ((condition == Condition::And && result != 0) || (condition == Condition::Or && result == 0)) {
    StripLeading(text, " \t");
    const std::string_view quotes = !text.empty() && text[0] == '(' ? "`\"(" : "`\"";
    std::size_t from = 0;
    for (;;) {
      const long p = FindUnquoted(text, "", quotes, from);
      if (p < 0) return false;
      const auto at = static_cast<std::size_t>(p);
      if (at >= text.size()) {
        text.clear();
        condition = Condition::None;
        return true;
      }
      const char next = at + 1 < text.size() ? text[at + 1] : '\0';
      if (text[at] == '|' && next == '|') {
        condition = Condition::Or;
        text.erase(0, at + 2);
        break;
      }
      if (text[at] == '&' && next == '&') {
        condition = Condition::And;
        text.erase(0, at + 2);
        break;
      }
      if (text[at] == '|') {
        from = at + 1;  // a pipe belongs to the skipped command
        continue;
      }
      text.erase(0, at + 1);
      condition = Condition::None;
      return true;
    }
  }
  return true;
}

}  // namespace

int ProcessLine(std::string_view line, bool interactive) {
  if (line.empty() || line[0] == ':') return 0;
  Shell& sh = TheShell();
  // A line that does not fit the line buffer is refused whole.
  if (line.size() > kLineBufferMax) {
    NoteStatus(ReportError(kCommandLineTooLong));
    return 2;
  }
  SessionOptions& options = Options();
  NestingGuard nesting;
  RedirectSave save{};
  bool pipeStarted = false;
  std::uint16_t echo = 0;
  // Lines of a batch file take the file's echo state; lines typed at the
  // prompt the interactive one (ECHO ON at the prompt shows each command).
  if (IsBatchLine(line))
    echo = BatchRunning() ? CurrentFrame().echo : Batch().interactiveEcho;
  else if (interactive && !BatchRunning())
    echo = Batch().interactiveEcho;

  std::string text(line);
  if (interactive && options.HistLogOn) AppendToLog(text, true);
  int result = 0;
  Condition condition = Condition::None;
  std::string& buffer = sh.line;
  unsigned notesAtCommand = 0;

  for (;;) {
    try {
      notesAtCommand = sh.statusCount;
      if (InterruptPending()) {
        result = 3;
        break;
      }
      ArmBreak();
      options.SwitchChar = '/';
      BreakCheck();
      if (result == LineAbandoned || result == BlockExit) break;
      if (BatchRunning() && CurrentFrame().position < 0) break;
      StripLeading(text, "= \t\r\n,;");
      if (text.empty()) break;
      if (gNesting > kMaxNesting) {
        ReportError(kStackOverflow);
        Batch().interrupts |= kCancelAllPending;
        CancelChild();
      }
      RefreshCountryInfo();
      if (text[0] == '`') {
        const long close = FindUnquoted(text, "`", "\"", 1);
        if (close < 0) break;
        if (static_cast<std::size_t>(close) < text.size()) text.erase(static_cast<std::size_t>(close), 1);
        text.erase(0, 1);
      }
      buffer = text;
      if (const int r = ExpandAliases(buffer, kLineBufferMax)) {
        result = r;
        NoteStatus(r);
        break;
      }
      std::uint16_t commandEcho = echo;
      sh.atState = false;
      if (!buffer.empty() && buffer[0] == '@') {
        buffer.erase(0, 1);
        StripLeading(buffer, " \t");
        commandEcho &= 2;
        sh.atState = true;
      }
      if (buffer.empty() || buffer[0] == ':') break;
      const std::string first = NthArg(buffer, 0);
      if (first.empty()) break;

      int skip = TrackIff(first, buffer);
      if (!skip) skip = TrackDo(first);
      if (skip) {
        if (skip == BlockExit) {
          result = BlockExit;
          break;
        }
        const long next = FindUnquoted(buffer, std::string(1, options.CommandSep), "`\"(");
        if (next < 0 || static_cast<std::size_t>(next) >= buffer.size()) break;
        text = buffer.substr(static_cast<std::size_t>(next) + 1);
        continue;
      }
      const bool mayAsk = buffer[0] == '?';
      if (!AskPrefix(buffer)) break;
      if (IsRemark(mayAsk ? NthArg(buffer, 0) : first)) {
        const std::size_t after = buffer.find_first_not_of(" \t", 3);
        if (after == std::string::npos || buffer[after] != '>') {
          if (commandEcho) Print("%s\n", buffer);
          break;
        }
      }

      const int index = LookupCommand(buffer, false);
      const CommandEntry* entry = index >= 0 ? &CommandAt(index) : nullptr;
      if (!entry || (entry->flags & kExpand)) {
        if (const int r = ExpandVariables(buffer, 0, kLineBufferMax)) {
          result = r;
          NoteStatus(r);
          break;
        }
        StripLeading(buffer, " \t");
        if (buffer.empty()) break;
      }
      if (ContinueEscapedLine(buffer) == BlockExit) {
        result = BlockExit;
        break;
      }
      // Parentheses group like quotes for a command that begins with "(" and
      // for the commands that carry groups (IF, FOR, ...), also on one line.
      const bool groups = entry && (entry->flags & kGroups);
      std::string quotes = "`\"";
      if (buffer[0] == '(' || groups) quotes += '(';
      if (groups && buffer.back() == '(' && (buffer.size() == 1 || std::strchr(" \t,", buffer[buffer.size() - 2]))) {
        if (ContinueGroup(buffer, buffer.size() - 1, false) == BlockExit) {
          result = BlockExit;
          break;
        }
      }
      if (BatchRunning() && options.SingleStep && os::IsConsole(os::kStdIn)) {
        const int answer = AskYesNo(buffer, true);
        if (answer == 'N') break;
        if (answer == 'R' || answer == 27) options.SingleStep = 0;
      }

      const long split =
          entry && (entry->extra & kWholeLine) ? static_cast<long>(buffer.size()) : FindUnquoted(buffer, "", quotes);
      if (split < 0) {
        NoteStatus(2);  // "No closing quote": nothing of the line runs
        break;
      }
      result = 0;
      const auto at = static_cast<std::size_t>(split);
      const char terminator = at < buffer.size() ? buffer[at] : '\0';
      std::string command = buffer.substr(0, at);
      std::string rest = at < buffer.size() ? buffer.substr(at + 1) : std::string();

      if (commandEcho && !command.empty()) Print("%s\n", command);
      if (options.LogOn) AppendToLog(command, false);
      condition = Condition::None;
      if (terminator == '|') {
        if (!rest.empty() && rest[0] == '|') {
          rest.erase(0, 1);
          condition = Condition::Or;
        } else {
          const bool withErrors = !rest.empty() && rest[0] == '&';
          if (withErrors) rest.erase(0, 1);
          if (const int r = StartPipe(rest, withErrors, save)) {
            result = r;
            NoteStatus(r);
            break;
          }
          pipeStarted = true;
          rest.clear();
        }
      } else if (terminator == '&' && !rest.empty() && rest[0] == '&') {
        rest.erase(0, 1);
        condition = Condition::And;
      }
      if (!(options.ExpansionFlags & kNoRedirection) && (!entry || (entry->flags & kRedirect))) {
        if (Redirect(command, save) != 0) {
          result = 2;
          NoteStatus(result);
          break;
        }
      }
      StripLeading(command, ", \t\n\f\r");
      StripTrailing(command, " \t\r\n");

      try {
        result = RunCommand(command, rest);
      } catch (const BreakUnwind&) {
        if (!OutputPipeClosing()) throw;
      }
      // The command wrote into a pipe nobody reads: it ended (a batch file it
      // ran returns) as a program killed by SIGPIPE would, and the line goes on.
      if (TakeClosedPipe(save)) {
        result = sh.errorLevel = sh.lastResult = os::kClosedPipeStatus;
      } else if (OutputPipeClosing()) {
        throw BreakUnwind{};
      }
      BreakCheck();  // a break that arrived while the command ran ends the line
      if (InterruptPending()) {
        result = 3;
        break;
      }
      text = buffer;
      if (result == LineReplaced) {
        result = 0;
        RestoreRedirection(save);
        continue;
      }
      if (!SkipConditional(text, condition, result)) text.clear();
      if (sh.isPipeChild && HandBackRest(text)) text.clear();
      RestoreRedirection(save);
      if (pipeStarted) {
        WaitPipe(save);
        pipeStarted = false;
        text = save.handedBack;
        save.handedBack.clear();
      }
    } catch (const BreakUnwind&) {
      result = 3;
      // A program the break killed has left its own status.
      if (sh.statusCount == notesAtCommand) NoteStatus(result);
      break;
    }
  }
  RestoreRedirection(save);
  if (pipeStarted) WaitPipe(save);
  if (interactive) NewLine();
  HoldBreak();
  return result;
}

int ProcessCountedText(std::string_view text) {
  const BatchState saved = Batch();
  const int level = Batch().level;
  Batch() = BatchState{};
  Batch().level = level;
  Batch().startMode = kStartNested;
  TheShell().line = std::string(text.substr(0, kLineBufferMax));
  const std::string copy = TheShell().line;
  const int result = ProcessLine(copy, false);
  Batch() = saved;
  return result;
}

}  // namespace kesh
