// EXIT, the KSTART and KEXIT batch files, and the end of the process.
#include <cctype>
#include <cstdlib>

#include "batch/batch.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/launch.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "text/ascii.h"
#include "text/path_parts.h"
#include "core/startup.h"
#include "lists/lists.h"
#include "os/console.h"
#include "os/shell_fork.h"
#include "os/signals.h"

namespace kesh {
namespace {

// Decimal as the shell reads numbers: leading blanks, an optional sign, digits.
int ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  // The cap is applied at each digit, so a long number can't overflow: 70000 gives 65535. Text
  // without digits gives 0.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min(value * 10 + (text[i] - '0'), 0xFFFFL);
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

// When KStartPath is set and not empty, that directory with the file part of name is the one
// candidate. Otherwise the directory of COMSPEC is tried first, then name as given; without
// COMSPEC the result is empty and name itself isn't tried.
std::string FindStartupFile(std::string_view name) {
  const SessionOptions& o = Options();
  const std::string base = FileNamePart(name);
  std::string candidate;
  const std::string_view kstartPath = OptionText(o.KStartPath);
  if (o.KStartPath != kNotSet && !kstartPath.empty()) {
    candidate = std::string(kstartPath);
    if (candidate.back() != '\\' && candidate.back() != '/') candidate += '\\';
    candidate += base;
  } else {
    const auto comspec = FindEnvVar("COMSPEC");
    if (!comspec) return {};
    candidate = DirectoryPart(comspec->substr(0, 259)) + base;
  }
  std::string found = SearchProgram(candidate);
  if (found.empty() && (o.KStartPath == kNotSet || kstartPath.empty()) && !EqualNoCase(candidate, name))
    found = SearchProgram(name);
  return found;
}

int RunFoundStartupFile(const std::string& found) {
  if (found.empty()) return 0;
  Shell& sh = TheShell();
  std::string command = found;
  if (!sh.commandTail.empty()) command += " " + sh.commandTail;
  const int savedLevel = sh.errorLevel;
  const int savedStatus = sh.lastStatus;
  Batch().startMode = kStartNested;
  const bool hidden = HidePipeState();
  int result = 0;
  try {
    result = RunCommand(command);
  } catch (const BreakUnwind&) {
    // Caught here so that the pipe state, the start mode and both saved values are put back after
    // a break too.
    result = 3;
  }
  RestorePipeState(hidden);
  Batch().startMode = 0;
  sh.errorLevel = savedLevel;
  sh.lastStatus = savedStatus;
  return result;
}

int RunStartupFile(std::string_view name) { return RunFoundStartupFile(FindStartupFile(name)); }

std::string ExitFileToRun() {
  if (TheShell().exitFileRan) return {};
  std::string kexit = "C:\\KEXIT";
  kexit[0] = Options().BootDrive;
  return FindStartupFile(kexit);
}

void ExitShell(int code) {
  Shell& sh = TheShell();
  while (BatchRunning()) EndBatch();
  if (!sh.exitFileRan) {
    // The lookup comes before the flag is set, since ExitFileToRun returns nothing once it is.
    const std::string found = ExitFileToRun();
    // Set before the file runs: an EXIT inside it comes back to ExitShell and must not start the
    // file again.
    sh.exitFileRan = true;
    RunFoundStartupFile(found);
  }
  HoldBreak();
  FlushOutput();
  ReleaseLists(true);  // the process ends next
  os::RestoreTerminal();
  // Only the low byte is passed on: 300 becomes 44 and -1 becomes 255.
  os::EndShellProcess(code & 0xFF);
}

int CmdExit(int argc, char** argv) {
  // Without an argument the code is errorLevel as it stands now, read before the exit file runs,
  // so commands there can't alter it through errorLevel. No return follows because ExitShell ends
  // the process.
  const int code = argc > 1 ? ReadNumber(argv[1]) : TheShell().errorLevel;
  ExitShell(code);
}

}  // namespace kesh
