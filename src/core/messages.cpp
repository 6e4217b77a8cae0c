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

namespace kesh {

const std::array<std::string_view, kShellErrorCount> ErrorTable = {
    "Syntax error",
    "Unknown command",
    "Command line too long",
    "No closing quote",
    "Can't open",
    "Can't create",
    "Can't delete",
    "Error reading",
    "Error writing",
    "Can't COPY or MOVE file to itself",
    "Insufficient disk space for",
    "Contents lost before copy",
    "Infinite COPY or MOVE loop",
    "Not an alias",
    "No aliases defined",
    "Alias loop",
    "Variable loop",
    "UNKNOWN_CMD loop",
    "Invalid date",
    "Invalid time",
    "Directory stack empty",
    "Can't get directory",
    "Label not found",
    "Out of environment space",
    "Out of alias space",
    "Not in environment",
    "KESH internal stack overflow",
    "Command only valid in batch file",
    "Batch file missing",
    "Exceeded batch nesting limit",
    "Missing ENDTEXT",
    "Missing GOSUB",
    "Environment already saved",
    "Missing SETLOCAL",
    "Unbalanced parentheses",
    "No expression",
    "Overflow",
    "File is empty",
    "Not a directory",
    "Error in command-line directive",
    "Window title not found",
    "Clipboard is in use by another program",
    "Not a windowed session",
};

namespace {

constexpr std::string_view kProgramName = "KESH/16";
constexpr unsigned kDebugNamePrefix = 0x0002;

// The prefixes every report and usage line starts with.
void AppendPrefixes(std::string& out) {
  if (Options().Debug & kDebugNamePrefix) out += Format("%s: ", kProgramName);
  std::string name;
  int line = 0;
  if (BatchErrorPrefix(name, line)) out += Format("%s [%d]  ", name, line);
}

int Report(int number, const char* text) {
  TheShell().lastResult = 2;
  CancelForErrorHandler(false);
  std::string message;
  AppendPrefixes(message);
  if (number >= 0 && number < kShellErrorBase) TheShell().lastSystemError = number;
  message += ErrorText(number, text ? std::string_view(text) : std::string_view());
  if (text) message += Format(" \"%s\"", text);
  message += '\n';
  PutString(os::kStdErr, message);
  CancelForErrorHandler(true);
  return 2;
}

}  // namespace

std::string ErrorText(int number, std::string_view insertion) {
  if (number >= 0 && number < kShellErrorBase) return os::SystemMessage(number, insertion);
  const int entry = number - kShellErrorBase;
  if (entry < kShellErrorCount) return std::string(ErrorTable[static_cast<std::size_t>(entry)]);
  return Format("Error 0x%x", number);
}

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
  if (text.data() == nullptr) return Report(number, nullptr);
  const std::string copy(text);
  return Report(number, copy.c_str());
}

int ShowUsage(std::string_view usage) {
  TheShell().lastResult = 1;
  CancelForErrorHandler(false);
  std::string line;
  AppendPrefixes(line);
  line += Format("Usage : %s ", TheShell().currentCommandName);
  for (const char c : usage) {
    switch (c) {
      case '?': line += "[d:][path]name"; break;
      case '~': line += "[d:]pathname"; break;
      case '#': line += "[BRI][BLI] fg ON [BRI] bg"; break;
      default: line += c; break;
    }
  }
  line += '\n';
  PutString(os::kStdErr, line);
  CancelForErrorHandler(true);
  return 1;
}

}  // namespace kesh
