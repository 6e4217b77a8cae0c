/*
 * Completes a command whose text runs past one line by editing the caller's string in place. Both
 * entry points draw on NextLine, which reads from the console or the running batch file and
 * accepts no more than the command still has room for. Overflow yields BlockExit in both; running
 * out of input is an error only for an open group.
 */
#include "core/continuation.h"

#include <algorithm>

#include "batch/batch.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "text/ascii.h"
#include "lists/history.h"

namespace kesh {
namespace {

enum class Read { Line, EndOfInput, TooLong };

// One continuation line: interactively after "More? ", else from the batch file.
Read NextLine(const std::string& text, std::string& line) {
  // Also keeps the unsigned subtraction below from wrapping when text is already over the limit.
  if (text.size() >= kLineBufferMax) {
    ReportError(kCommandLineTooLong);
    return Read::TooLong;
  }
  const std::size_t room = std::min(kLineBufferMax - text.size(), kTypedLineMax);
  bool tooLong = false;
  if (!BatchRunning()) {
    PutString("More? ");
    if (ReadLine(0, line, room, true, &tooLong) == 0) return Read::EndOfInput;
    if (!tooLong) AddToHistory(line);
  } else {
    BatchFrame& frame = CurrentFrame();
    if (frame.handle < 0 && !ReopenBatchFile()) return Read::EndOfInput;
    if (ReadLine(frame.handle, line, room, false, &tooLong) == 0) return Read::EndOfInput;
    ++frame.line;
  }
  if (tooLong) {
    ReportError(kCommandLineTooLong);
    return Read::TooLong;
  }
  return Read::Line;
}

// An even run is made up of escaped pairs, so two escapes at the end don't continue the line but
// three do.
bool EndsWithEscape(const std::string& text, char escape) {
  std::size_t run = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == escape; ++it) ++run;
  return run % 2 == 1;
}

bool IsRemark(const std::string& line) { return EqualNoCase(NthArg(line, 0), "REM"); }

}  // namespace

int ContinueEscapedLine(std::string& command) {
  const char escape = Options().EscapeChar;
  while (!command.empty() && EndsWithEscape(command, escape)) {
    command.back() = ' ';
    std::string line;
    const Read r = NextLine(command, line);
    if (r == Read::TooLong) return BlockExit;
    if (r == Read::EndOfInput) break;
    command += line;
  }
  return 0;
}

int ContinueGroup(std::string& command, std::size_t open, bool strip) {
  for (;;) {
    // The scan may rewrite "%=" and shift positions, so close is an index into this copy, and
    // command takes it over once the group is closed.
    std::string probe = command;
    const long close = FindUnquoted(probe, ")", "`\"(", open);
    if (close < 0) return BlockExit;
    if (static_cast<std::size_t>(close) < probe.size()) {
      command = probe;
      if (strip) {
        // The later position goes first: erasing open would move close one to the left.
        command.erase(static_cast<std::size_t>(close), 1);
        command.erase(open, 1);
      }
      return 0;
    }
    std::string line;
    const Read r = NextLine(command + " ", line);
    if (r == Read::TooLong) return BlockExit;
    if (r == Read::EndOfInput) {
      ReportError(kUnbalancedParentheses, command);
      return BlockExit;
    }
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || IsRemark(line)) continue;
    line.erase(0, first);
    const bool afterOpen = !command.empty() && command.back() == '(';
    command += ' ';
    if (!afterOpen && line[0] != ')') {
      command += Options().CommandSep;
      command += ' ';
    }
    command += line;
    // NextLine allowed for one joining blank but not for CommandSep and the blank after it, so the
    // result can be two characters over.
    if (command.size() > kLineBufferMax) {
      ReportError(kCommandLineTooLong);
      return BlockExit;
    }
  }
}

}  // namespace kesh
