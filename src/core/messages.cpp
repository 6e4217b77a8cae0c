// Error reports and usage lines, with the batch prefix and the ON ERROR and
// ON ERRORMSG hooks of a running batch file.
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "os/errors.h"
#include "os/files.h"
#include "syscmds/help_texts.h"
#include "text/display_text.h"

namespace kesh {

namespace {

// The number serves the compile-time check only; TextsOf keeps just the text.
struct ErrorRow {
  ShellError number;
  std::string_view text;
};

// Each text beside the number it belongs to; the check below keeps the
// numbers in order, so entry n is number 0x2000 + n.
// clang-format off
constexpr auto kErrorRows = std::to_array<ErrorRow>({
    {kSyntaxError, "Syntax error"},
    {kUnknownCommand, "Unknown command"},
    {kCommandLineTooLong, "Command line too long"},
    {kNoClosingQuote, "No closing quote"},
    {kCantOpen, "Can't open"},
    {kCantCreate, "Can't create"},
    {kCantDelete, "Can't delete"},
    {kErrorReading, "Error reading"},
    {kErrorWriting, "Error writing"},
    {kCopyToItself, "Can't COPY or MOVE file to itself"},
    {kInsufficientDiskSpace, "Insufficient disk space for"},
    {kContentsLost, "Contents lost before copy"},
    {kInfiniteCopyLoop, "Infinite COPY or MOVE loop"},
    {kNotAnAlias, "Not an alias"},
    {kNoAliasesDefined, "No aliases defined"},
    {kAliasLoop, "Alias loop"},
    {kVariableLoop, "Variable loop"},
    {kUnknownCmdLoop, "UNKNOWN_CMD loop"},
    {kInvalidDate, "Invalid date"},
    {kInvalidTime, "Invalid time"},
    {kDirectoryStackEmpty, "Directory stack empty"},
    {kCantGetDirectory, "Can't get directory"},
    {kLabelNotFound, "Label not found"},
    {kOutOfEnvironmentSpace, "Out of environment space"},
    {kOutOfAliasSpace, "Out of alias space"},
    {kNotInEnvironment, "Not in environment"},
    {kStackOverflow, "KESH internal stack overflow"},
    {kOnlyInBatch, "Command only valid in batch file"},
    {kBatchFileMissing, "Batch file missing"},
    {kBatchNestingLimit, "Exceeded batch nesting limit"},
    {kMissingEndtext, "Missing ENDTEXT"},
    {kMissingGosub, "Missing GOSUB"},
    {kEnvironmentAlreadySaved, "Environment already saved"},
    {kMissingSetlocal, "Missing SETLOCAL"},
    {kUnbalancedParentheses, "Unbalanced parentheses"},
    {kNoExpression, "No expression"},
    {kOverflow, "Overflow"},
    {kFileIsEmpty, "File is empty"},
    {kNotADirectory, "Not a directory"},
    {kCommandLineDirective, "Error in command-line directive"},
    {kWindowTitleNotFound, "Window title not found"},
    {kClipboardInUse, "Clipboard is in use by another program"},
    {kNotWindowedSession, "Not a windowed session"},
});
// clang-format on

constexpr bool RowsMatchNumbers() {
  // A new error needs its enumerator before kShellErrorEnd and a row at the same position. The
  // size test catches a forgotten row, the loop a misplaced one: with kCantOpen and kCantCreate
  // swapped, row 4 would hold 0x2005 instead of 0x2004 and the build stops.
  if (kErrorRows.size() != static_cast<std::size_t>(kShellErrorCount)) return false;
  for (std::size_t i = 0; i < kErrorRows.size(); ++i)
    if (kErrorRows[i].number != kShellErrorBase + static_cast<int>(i) || kErrorRows[i].text.empty()) return false;
  return true;
}
static_assert(RowsMatchNumbers(), "every shell error has its text, in the order of the numbers");

constexpr std::array<std::string_view, kShellErrorCount> TextsOf() {
  std::array<std::string_view, kShellErrorCount> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = kErrorRows[i].text;
  return texts;
}

}  // namespace

const std::array<std::string_view, kShellErrorCount> ErrorTable = TextsOf();

namespace {

constexpr std::string_view kProgramName = "KESH/16";
constexpr unsigned kDebugNamePrefix = 0x0002;

// The prefixes every report and usage line starts with.
void AppendPrefixes(std::string& out) {
  // The program name comes before the batch file's name and line, as in "KESH/16: go.cmd [12]  ".
  // Outside a batch file the second part is missing when BatchErrorPrefix returns false.
  if (Options().Debug & kDebugNamePrefix) out += Format("%s: ", kProgramName);
  std::string name;
  int line = 0;
  if (BatchErrorPrefix(name, line)) out += Format("%s [%d]  ", name, line);
}

// The order matters because either cancel may leave this function for good. An ON ERROR handler
// takes over before anything is written, so its user sees no message; an ON ERRORMSG handler takes
// over after the message is out. The result is stored first so that it holds on both ways out.
int Report(int number, const char* text) {
  TheShell().lastResult = 2;
  CancelForErrorHandler(false);
  std::string message;
  AppendPrefixes(message);
  // Only system error numbers are remembered here; one of the shell's own errors leaves the last
  // system error as it was.
  if (number >= 0 && number < kShellErrorBase) TheShell().lastSystemError = number;
  message += ErrorText(number, text ? std::string_view(text) : std::string_view());
  if (text) message += Format(" \"%s\"", text);
  // What a user typed must not steer the terminal it is shown on.
  message = ShownOnStandardError(message);
  // Added after the conversion, which therefore never sees the line end as a control character to
  // make visible.
  message += '\n';
  PutString(os::kStdErr, message);
  CancelForErrorHandler(true);
  return 2;
}

}  // namespace

std::string ShownOnStandardError(std::string_view text) {
  // Output redirected to a file or pipe keeps its bytes unchanged.
  return os::IsConsole(os::kStdErr) ? VisibleControls(text) : std::string(text);
}

std::string ErrorText(int number, std::string_view insertion) {
  if (number >= 0 && number < kShellErrorBase) return os::SystemMessage(number, insertion);
  const int entry = number - kShellErrorBase;
  // The shell's own texts take no insertion; Report appends the quoted text instead. Numbers past
  // the table get a generic text: with 43 entries, 0x202b gives "Error 0x202b".
  if (entry < kShellErrorCount) return std::string(ErrorTable[static_cast<std::size_t>(entry)]);
  return Format("Error 0x%x", number);
}

bool ErrorHandlerPending() { return (Batch().interrupts & kErrorHandlerPending) != 0; }

// Without a running batch file, or without the matching handler in its current frame, this returns
// and the report goes on. Otherwise the pending mark is set and collected output flushed before
// CancelChild, since nothing after that call would run.
void CancelForErrorHandler(bool afterMessage) {
  if (!BatchRunning()) return;
  const BatchFrame& frame = CurrentFrame();
  if (!(afterMessage ? frame.onErrorMsg : frame.onError)) return;
  Batch().interrupts |= kErrorHandlerPending;
  FlushOutput();
  CancelChild();
}

int ReportError(int number, const char* text) { return Report(number, text); }

int ReportError(int number, std::string_view text) {
  // A view with no data means no text at all, while an empty one that points somewhere is still
  // shown, as "". The copy supplies the terminating null that a view doesn't promise.
  if (text.data() == nullptr) return Report(number, nullptr);
  const std::string copy(text);
  return Report(number, copy.c_str());
}

namespace {

// Three characters in a usage text are shorthand and can't stand for themselves there. For the
// name TYPE, the usage "[/P] ?" becomes "Usage : TYPE [/P] [d:][path]name".
void AppendUsage(std::string& line, std::string_view usage, std::string_view name) {
  line += "Usage : ";
  line += name;
  line += ' ';
  for (const char c : usage) {
    switch (c) {
      case '?': line += "[d:][path]name"; break;
      case '~': line += "[d:]pathname"; break;
      case '#': line += "[BRI][BLI] fg ON [BRI] bg"; break;
      default: line += c; break;
    }
  }
  line += '\n';
}

}  // namespace

// Wrong usage takes the same two handler steps as an error report, so ON ERROR suppresses the
// usage line and ON ERRORMSG acts after it. The result is 1 rather than 2, and the last system
// error isn't touched.
int ShowUsage(std::string_view usage) {
  TheShell().lastResult = 1;
  CancelForErrorHandler(false);
  std::string line;
  AppendPrefixes(line);
  AppendUsage(line, usage, TheShell().currentCommandName);
  PutString(os::kStdErr, line);
  CancelForErrorHandler(true);
  return 1;
}

// Built without the program and batch prefixes, so the page reads the same inside a batch file.
std::string HelpPage(std::string_view name, std::string_view usage) {
  std::string text;
  AppendUsage(text, usage, name);
  text += HelpText(name);
  return text;
}

// No handler step is taken, so asking for help in a batch file doesn't by itself set off ON ERROR.
int ShowHelp(std::string_view name, std::string_view usage) {
  PutString(os::kStdOut, HelpPage(name, usage));
  TheShell().lastResult = 0;
  return 0;
}

}  // namespace kesh
