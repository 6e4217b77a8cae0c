// ProcessLine: one command line split at separators, "&&", "||" and pipes;
// each command expanded, parsed, redirected and run in turn.
#include <algorithm>
#include "core/forked_state.h"
#include <cstring>

#include "batch/batch.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/continuation.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/parse_command.h"
#include "core/redirect.h"
#include "core/scanner.h"
#include "core/shell.h"
#include "text/ascii.h"
#include "text/byte_set.h"
#include "expand/dates.h"
#include "expand/expand.h"
#include "expand/expand_words.h"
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

constexpr ByteSet kBlanks(" \t");
constexpr ByteSet kCommandLead("= \t\r\n,;");  // what goes before a command

void StripLeading(std::string& text, const ByteSet& chars) {
  std::size_t n = 0;
  while (n < text.size() && chars.Has(text[n])) ++n;
  if (n > 0) text.erase(0, n);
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
  StripLeading(command, kBlanks);
  return true;
}

bool IsRemark(const std::string& first) { return EqualNoCase(first, "REM"); }

// Skips the commands that a failed "&&" or a successful "||" excludes.
// Returns false when the scan failed (the line ends).
bool SkipConditional(std::string& text, Condition& condition, int result) {
  while ((condition == Condition::And && result != 0) || (condition == Condition::Or && result == 0)) {
    StripLeading(text, kBlanks);
    const bool groups = !text.empty() && text[0] == '(';
    std::size_t from = 0;
    for (;;) {
      const auto split = SplitCommand(text, groups, from);
      if (!split) return false;
      if (split->stop == CommandStop::End) {
        text.clear();
        condition = Condition::None;
        return true;
      }
      if (split->stop == CommandStop::Pipe || split->stop == CommandStop::PipeWithErrors) {
        from = split->end + 1;  // a pipe belongs to the skipped command
        continue;
      }
      if (split->stop == CommandStop::Separator) {
        text.erase(0, split->restStart);
        condition = Condition::None;
        return true;
      }
      condition = split->stop == CommandStop::Or ? Condition::Or : Condition::And;
      text.erase(0, split->restStart);
      break;
    }
  }
  return true;
}

// One run of ProcessLine: the line's state from one command to the next.
class LineRun {
 public:
  LineRun(std::string_view line, bool interactive) : line_(line), interactive_(interactive) {
    // Lines of a batch file take the file's echo state; lines typed at the
    // prompt the interactive one (ECHO ON at the prompt shows each command).
    if (IsBatchLine(line))
      echo_ = BatchRunning() ? CurrentFrame().echo : Batch().interactiveEcho;
    else if (interactive && !BatchRunning())
      echo_ = Batch().interactiveEcho;
  }

  int Run();

 private:
  enum class Next { Go, NextCommand, EndLine };

  Next StartCommand();
  Next ExpandCommand(const CommandEntry*& rules);
  Next TrackFlow(const std::string& first);
  Next ReadContinuations(const CommandEntry* rules);
  Next Connect(const ParsedCommand& command, std::string& rest);
  Next RunParsed(const ParsedCommand& command, std::string rest);
  Next Fail(int result) {
    result_ = result;
    return Next::EndLine;
  }
  // The same for a failure that is the line's status.
  Next FailNoted(int result) {
    NoteStatus(result);
    return Fail(result);
  }

  std::string_view line_;  // the line as given, until its first command is taken
  bool lineTaken_ = false;
  std::string text_;                       // what is left of the line after a command
  std::string& buffer_ = TheShell().line;  // the line buffer: the current command
  const bool interactive_;
  std::uint16_t echo_ = 0, commandEcho_ = 0;
  RedirectSave save_{};
  bool pipeStarted_ = false;
  bool singleQuotes_ = false;  // the command is no internal one: single quotes quote
  CommandLookup lookup_;       // what the command's name was found as, before expansion
  int result_ = 0;
  Condition condition_ = Condition::None;
  unsigned notesAtCommand_ = 0;  // the shell's status count when the command began
};

// The checks before each command, and the command's text into the line buffer.
LineRun::Next LineRun::StartCommand() {
  if (InterruptPending()) return Fail(3);
  ArmBreak();
  Options().SwitchChar = '/';
  BreakCheck();
  const Control control = ControlOf(result_);
  if (control == Control::LineAbandoned || control == Control::BlockExit) return Next::EndLine;
  if (BatchRunning() && CurrentFrame().position < 0) return Next::EndLine;
  // The first command is taken straight from the line as given; what is left
  // after a command is kept in text_. Either is read here only.
  std::string_view command = lineTaken_ ? std::string_view(text_) : line_;
  lineTaken_ = true;
  std::size_t lead = 0;
  while (lead < command.size() && kCommandLead.Has(command[lead])) ++lead;
  command.remove_prefix(lead);
  if (command.empty()) return Next::EndLine;
  if (gNesting > kMaxNesting) {
    ReportError(kStackOverflow);
    Batch().interrupts |= kCancelAllPending;
    CancelChild();
  }
  RefreshCountryInfo();
  if (command[0] == '`') {
    text_.assign(command);
    const long close = FindUnquoted(text_, "`", "\"", 1);
    if (close < 0) return Next::EndLine;
    if (static_cast<std::size_t>(close) < text_.size()) text_.erase(static_cast<std::size_t>(close), 1);
    text_.erase(0, 1);
    command = text_;
  }
  buffer_.assign(command);
  return Next::Go;
}

// IFF and DO blocks: a command of a branch or loop body that does not run is
// skipped up to the next command separator.
LineRun::Next LineRun::TrackFlow(const std::string& first) {
  int skip = TrackIff(first, buffer_);
  if (!skip) skip = TrackDo(first);
  if (!skip) return Next::Go;
  if (ControlOf(skip) == Control::BlockExit) return Fail(BlockExit);
  const long next = FindUnquoted(buffer_, std::string(1, Options().CommandSep), "`\"(");
  if (next < 0 || static_cast<std::size_t>(next) >= buffer_.size()) return Next::EndLine;
  text_ = buffer_.substr(static_cast<std::size_t>(next) + 1);
  return Next::NextCommand;
}

// Aliases, "@", labels, flow tracking, the "?" prefix, REM and variables:
// text to text in the line buffer. rules becomes the table entry the command
// named before its variables were expanded.
LineRun::Next LineRun::ExpandCommand(const CommandEntry*& rules) {
  Shell& sh = TheShell();
  if (const int r = ExpandAliases(buffer_, kLineBufferMax)) return FailNoted(r);
  commandEcho_ = echo_;
  sh.atState = false;
  // Every "@" in front counts once: "@@name" (an alias that begins with "@" too) runs name.
  while (!buffer_.empty() && buffer_[0] == '@') {
    buffer_.erase(0, 1);
    StripLeading(buffer_, kBlanks);
    commandEcho_ &= 2;
    sh.atState = true;
  }
  if (buffer_.empty() || buffer_[0] == ':') return Next::EndLine;
  // A plain first word (the common case) is the word NthArg would give.
  const auto plain = PlainFirstWord(buffer_);
  const std::string first = plain ? buffer_.substr(plain->first, plain->second - plain->first) : NthArg(buffer_, 0);
  if (first.empty()) return Next::EndLine;
  if (const Next next = TrackFlow(first); next != Next::Go) return next;

  const bool mayAsk = buffer_[0] == '?';
  if (!AskPrefix(buffer_)) return Next::EndLine;
  if (IsRemark(mayAsk ? NthArg(buffer_, 0) : first)) {
    const std::size_t after = buffer_.find_first_not_of(" \t", 3);
    if (after == std::string::npos || buffer_[after] != '>') {
      if (commandEcho_) Print("%s\n", buffer_);
      return Next::EndLine;
    }
  }
  lookup_ = LookupCommandOnce(buffer_);
  rules = lookup_.index >= 0 ? &CommandAt(lookup_.index) : nullptr;
  singleQuotes_ = !rules && buffer_[0] != '(';
  if (!rules || (rules->flags & kExpand)) {
    const SingleQuotesScope quoting(singleQuotes_);
    if (const int r = ExpandVariables(buffer_, 0, kLineBufferMax)) return FailNoted(r);
    StripLeading(buffer_, kBlanks);
    if (buffer_.empty()) return Next::EndLine;
  }
  return Next::Go;
}

// An escape at the end of the line, and a group left open (by a command that
// carries groups, or a line that begins with one), read further lines; then
// the single-step question.
LineRun::Next LineRun::ReadContinuations(const CommandEntry* rules) {
  if (ContinueEscapedLine(buffer_) == BlockExit) return Fail(BlockExit);
  const bool groups = rules && (rules->flags & kGroups);
  if (groups && buffer_.back() == '(' && (buffer_.size() == 1 || std::strchr(" \t,", buffer_[buffer_.size() - 2]))) {
    if (ContinueGroup(buffer_, buffer_.size() - 1, false) == BlockExit) return Fail(BlockExit);
  }
  // A group left open goes on with the next lines before the line is split,
  // so what follows its ")" (a redirection, a pipe, "&&") applies to it whole.
  if (buffer_[0] == '(' && ContinueGroup(buffer_, 0, false) == BlockExit) return Fail(BlockExit);
  SessionOptions& options = Options();
  if (BatchRunning() && options.SingleStep && os::IsConsole(os::kStdIn)) {
    const int answer = AskYesNo(buffer_, true);
    if (answer == 'N') return Next::EndLine;
    if (answer == 'R' || answer == 27) options.SingleStep = 0;
  }
  return Next::Go;
}

// Echo and log, then what the stop makes of the rest: a pipe's receiving
// side, or the condition "&&" and "||" put on it.
LineRun::Next LineRun::Connect(const ParsedCommand& command, std::string& rest) {
  // Echo and log come first: the line buffer still holds the command.
  const std::string_view written = WrittenOf(buffer_, command);
  if (commandEcho_ && !written.empty()) Print("%s\n", written);
  if (Options().LogOn) AppendToLog(written, false);
  condition_ = Condition::None;
  switch (command.stop) {
    case CommandStop::Or: condition_ = Condition::Or; break;
    case CommandStop::And: condition_ = Condition::And; break;
    case CommandStop::Pipe:
    case CommandStop::PipeWithErrors:
      if (const int r = StartPipe(rest, command.stop == CommandStop::PipeWithErrors, save_)) return FailNoted(r);
      pipeStarted_ = true;
      rest.clear();
      break;
    case CommandStop::End:
    case CommandStop::Separator: break;
  }
  return Next::Go;
}

// Redirects and runs the command; then the conditions, a pipe's hand-back
// and the wait for a pipe decide what of the line comes next.
LineRun::Next LineRun::RunParsed(const ParsedCommand& command, std::string rest) {
  if (command.redirectionsUnreadable || ApplyRedirections(command.redirections, save_) != 0) return FailNoted(2);
  try {
    // A pipe child's last command, not internal, with its error output where
    // the parent's is (the parent reports a signal that ends the program).
    const bool final = TheShell().isPipeChild && gNesting == 1 && command.stop == CommandStop::End &&
                       command.index < 0 && !pipeStarted_ && save_.saved[2] == 0 &&
                       rest.find_first_not_of(" \t") == std::string::npos;
    const FinalPipeCommand finalCommand(final);
    result_ = RunCommand(command);
  } catch (const BreakUnwind&) {
    if (!OutputPipeClosing()) throw;
  }
  // The command wrote into a pipe nobody reads: it ended (a batch file it
  // ran returns) as a program killed by SIGPIPE would, and the line goes on.
  if (TakeClosedPipe(save_)) {
    Shell& sh = TheShell();
    result_ = sh.errorLevel = sh.lastResult = os::kClosedPipeStatus;
  } else if (OutputPipeClosing()) {
    throw BreakUnwind{};
  }
  if (TakeWriteFailure() && result_ == 0) result_ = TheShell().lastResult = 2;
  BreakCheck();  // a break that arrived while the command ran ends the line
  if (InterruptPending()) return Fail(3);
  text_ = std::move(rest);
  if (ControlOf(result_) == Control::LineReplaced) {
    result_ = 0;
    RestoreRedirection(save_);
    return Next::NextCommand;
  }
  if (!SkipConditional(text_, condition_, result_)) text_.clear();
  if (TheShell().isPipeChild && HandBackRest(text_)) text_.clear();
  RestoreRedirection(save_);
  if (pipeStarted_) {
    WaitPipe(save_);
    pipeStarted_ = false;
    text_ = save_.handedBack;
    save_.handedBack.clear();
  }
  return Next::NextCommand;
}

int LineRun::Run() {
  if (interactive_ && Options().HistLogOn) AppendToLog(line_, true);
  for (;;) {
    try {
      notesAtCommand_ = TheShell().statusCount;
      const CommandEntry* rules = nullptr;
      Next next = StartCommand();
      if (next == Next::Go) next = ExpandCommand(rules);
      if (next == Next::Go) next = ReadContinuations(rules);
      if (next == Next::NextCommand) continue;
      if (next == Next::EndLine) break;
      const auto command = [&] {
        const SingleQuotesScope quoting(singleQuotes_);
        return ParseCommand(buffer_, rules, &lookup_);
      }();
      if (!command) {
        NoteStatus(2);  // "No closing quote": nothing of the line runs
        break;
      }
      result_ = 0;
      std::string rest(RestOf(buffer_, *command));
      if (Connect(*command, rest) == Next::EndLine) break;
      if (RunParsed(*command, std::move(rest)) == Next::EndLine) break;
    } catch (const BreakUnwind&) {
      result_ = 3;
      // A program the break killed has left its own status.
      if (TheShell().statusCount == notesAtCommand_) NoteStatus(result_);
      break;
    }
  }
  RestoreRedirection(save_);
  if (pipeStarted_) WaitPipe(save_);
  if (interactive_) NewLine();
  HoldBreak();
  return result_;
}

}  // namespace

void ForgetLineNesting() { gNesting = 0; }

int ProcessLine(std::string_view line, bool interactive) {
  if (line.empty() || line[0] == ':') return 0;
  // A line that does not fit the line buffer is refused whole.
  if (line.size() > kLineBufferMax) {
    NoteStatus(ReportError(kCommandLineTooLong));
    return 2;
  }
  NestingGuard nesting;
  return LineRun(line, interactive).Run();
}

int ProcessCountedText(std::string_view text) {
  const BatchState saved = Batch();
  const std::string savedLine = TheShell().line;  // the calling line goes on unchanged
  const int level = Batch().level;
  Batch() = BatchState{};
  Batch().level = level;
  Batch().startMode = kStartNested;
  TheShell().line = std::string(text.substr(0, kLineBufferMax));
  const std::string copy = TheShell().line;
  const int result = ProcessLine(copy, false);
  Batch() = saved;
  TheShell().line = savedLine;
  return result;
}

}  // namespace kesh
