// The start-up of a shell process, in its fixed order, and its shell switches.
#include "core/startup.h"
#include "core/launch.h"

#include <cctype>

#include "batch/batch.h"
#include "config/ini.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "text/ascii.h"
#include "text/path_parts.h"
#include "expand/dates.h"
#include "lists/lists.h"
#include "os/platform_settings.h"
#include "os/console.h"
#include "os/errors.h"
#include "os/files.h"
#include "os/paths.h"
#include "os/process_info.h"
#include "os/signals.h"

namespace kesh {
namespace {

struct StartupSwitches {
  std::string command;  // the start-up command, if any
  bool hasCommand = false;
  bool ignoreBreaks = false;            // /S
  std::vector<std::string> directives;  // //directive, applied after the INI file
};

// The OS/2 command tail from argv: arguments joined by blanks, an argument
// holding a blank or tab in double quotes.
std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (!tail.empty()) tail += ' ';
    if (arg.find_first_of(" \t") != std::string_view::npos)
      tail += "\"" + std::string(arg) + "\"";
    else
      tail += arg;
  }
  return tail;
}

void BuildVersions(Shell& sh) {
  const char decimal = Country().decimalSeparator;
  const os::ProcessInfo& p = sh.process;
  sh.productVersion = "KESH/16 2" + std::string(1, decimal) + "51";
  if (p.osMajor == 20 && p.osMinor >= 30)
    sh.osVersionText = "3" + std::string(1, decimal) + std::to_string(p.osMinor - 30);
  else
    sh.osVersionText = std::to_string(p.osMajor / 10) + std::string(1, decimal) + std::to_string(p.osMinor);
}

// Removes double quotes around the whole text unless the quoted text names a file.
void UnquoteWhole(std::string& text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return;
  const std::string first = NthArg(text, 0);
  const std::string inner = first.size() >= 2 ? first.substr(1, first.size() - 2) : first;
  if (!os::PathExists(inner)) text = text.substr(1, text.size() - 2);
}

// An "@inifile" that could not be read: the system's reason, with its name.
void ReportIniFileError(std::string_view name) {
  const std::string full = os::FullName(name);
  os::Handle handle = -1;
  int error = name.empty() ? os::kErrorFileNotFound : os::OpenFile(full, os::OpenMode::Read, handle);
  if (error == 0) {
    os::CloseHandle(handle);
    error = os::kErrorAccessDenied;
  }
  ReportError(error, full);
}

// Reads the shell's own switches from the command tail (word by word).
StartupSwitches ReadSwitches(Shell& sh) {
  StartupSwitches out;
  std::string tail = sh.commandTail;
  const char switchChar = Options().SwitchChar;
  std::size_t from = 0, start = 0, end = 0;
  auto takeCommandFrom = [&](std::size_t position) {
    out.command = tail.substr(position);
    out.hasCommand = true;
  };
  while (NextArgument(tail, from, "`\"", start, end)) {
    const std::string word = tail.substr(start, end - start);
    if (word[0] == '@') {
      // The INI file's name runs to the next blank ("/" in it separates
      // directories), and it is only ever read, never run.
      const long stop = FindUnquoted(tail, " \t", "\"", start);
      if (stop >= 0) from = static_cast<std::size_t>(stop);
      std::string name = tail.substr(start + 1, from - start - 1);
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      // From the Linux command line, "/etc/kesh.ini" is a host path, whatever
      // drive holds it.
      if (!name.empty() && name.front() == '/') {
        std::string shellName = os::ShellName(name);
        if (os::PathExists(shellName)) name = std::move(shellName);
      }
      if (LoadIniFile(name) != 0) ReportIniFileError(name);
      continue;
    }
    if (word[0] != switchChar && word[0] != '-') {
      takeCommandFrom(start);
      break;
    }
    const char raw = start + 1 < tail.size() ? tail[start + 1] : '\0';
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
    if (raw == switchChar && word[0] == switchChar) {
      // "//directive": the text up to the next blank.
      std::size_t stop = tail.find_first_of(" \t", start + 2);
      if (stop == std::string::npos) stop = tail.size();
      out.directives.push_back(tail.substr(start + 2, stop - start - 2));
      from = stop;
      continue;
    }
    if (letter == 'C') {
      sh.transient = true;
      if (end > start + 2) {
        takeCommandFrom(start + 2);
        break;
      }
      std::size_t nextFrom = from, nextStart = 0, nextEnd = 0;
      if (!NextArgument(tail, nextFrom, "`\"", nextStart, nextEnd)) break;
      const std::string next = tail.substr(nextStart, nextEnd - nextStart);
      if (!sh.inheritedBatch && EqualNoCase(FileNamePart(next), sh.shellName)) {
        sh.transient = false;
        from = nextFrom;
        continue;
      }
      takeCommandFrom(nextStart);
      break;
    }
    if (letter == 'K') {
      if (end > start + 2 && std::isalnum(static_cast<unsigned char>(tail[start + 2]))) {
        takeCommandFrom(start + 2);
      } else {
        std::size_t nextFrom = from, nextStart = 0, nextEnd = 0;
        if (NextArgument(tail, nextFrom, "`\"", nextStart, nextEnd)) takeCommandFrom(nextStart);
      }
      break;
    }
    if (letter == 'L') {
      LoadDefaultIniFile();
      SessionOptions& o = Options();
      const char which =
          end > start + 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(tail[start + 2]))) : '\0';
      if (which == 'A')
        o.LocalAliases = 1;
      else if (which == 'H')
        o.LocalHistory = 1;
      else if (which == 'D')
        o.LocalDirHistory = 1;
      else
        o.LocalAliases = o.LocalHistory = o.LocalDirHistory = 1;
      continue;
    }
    if (letter == 'S') {
      out.ignoreBreaks = true;
      continue;
    }
    if (letter == 'Q') continue;
    if (word[0] == '-') {
      takeCommandFrom(start);
      break;
    }
    ReportError(os::kErrorInvalidParameter, word);
  }
  return out;
}

void Start(Shell& sh, int argc, char** argv, char** environment, StartupSwitches& switches) {
  os::CapturePlatformSettings();
  os::IgnoreWriteSignals();
  // Batch state and country information first: everything after may use them.
  Batch() = BatchState{};
  Batch().level = -1;
  Batch().interactiveEcho = 0;  // cleared with the rest: ECHO at the prompt starts OFF
  RefreshCountryInfo();
  // Process facts, command tail, program file and a pipe parent's state.
  sh.process = os::ReadProcessInfo();
  sh.commandTail = CommandTail(argc, argv);
  sh.shellPath = os::ProgramPath();
  sh.shellName = FileNamePart(sh.shellPath);
  Options().BootDrive = sh.process.bootDrive;
  InitEnvironment(environment);
  ConvertInheritedPath();
  if (FindEnvVar("KESH16INHERIT")) {
    InheritPipeState();
    sh.inheritedBatch = BatchRunning();
    SetEnvVar("KESH16INHERIT", "");
  }
  // The cursor shape, then this shell's place in its session and the inherited options.
  SessionOptions& o = Options();
  os::SetCursorShape(o.EditMode ? o.CursorIns : o.CursorOver);
  AttachShellSegment();
  LoadSecondaryIniFile();
  // A first argument naming a directory is where the shell lives.
  const std::string first = NthArg(sh.commandTail, 0);
  if (!first.empty() && first[0] != o.SwitchChar && os::IsDirectory(first)) {
    std::string dir = UpperCopy(os::FullName(first));
    if (dir.back() != '\\') dir += '\\';
    sh.shellPath = dir + sh.shellName;
  }
  BuildVersions(sh);
  // The shell's own switches, then the INI file and the command-line directives.
  UnquoteWhole(sh.commandTail);
  switches = ReadSwitches(sh);
  // The default window title once /C is known: a shell that only runs a
  // command (a pipe's receiving side, say) leaves the terminal's title alone.
  sh.windowTitle.clear();
  SetWindowTitle();
  LoadDefaultIniFile();
  for (const std::string& directive : switches.directives) ApplyCommandLineDirective(directive);
  // Settings the INI file may have changed, the lists and COMSPEC.
  if (o.Printer != kNotSet) os::SetPrinter(OptionText(o.Printer));
  os::SetCursorShape(o.EditMode ? o.CursorIns : o.CursorOver);
  RefreshCountryInfo();
  AttachLists();  // sets COMSPEC too
  // The signal handlers; /S keeps Ctrl+C and Ctrl+Break off until the first command.
  os::InstallSignalHandlers();
  os::IgnoreBreakSignals(true);
  os::IgnoreBreakSignals(false);
  if (switches.ignoreBreaks) os::IgnoreInterruptSignals(true);
}

}  // namespace

int ShellMain(int argc, char** argv) { return ShellMain(argc, argv, nullptr); }

int ShellMain(int argc, char** argv, char** environment) {
  Shell& sh = TheShell();
  StartupSwitches switches;
  try {
    Start(sh, argc, argv, environment, switches);
    // The banner.
    if (!sh.transient) Print("\n%s   OS/2 Version is %s\n\n", sh.productVersion, sh.osVersionText);
    // KSTART, then the start-up command.
    std::string kstart = "C:\\KSTART";
    kstart[0] = Options().BootDrive;
    RunStartupFile(kstart);
    if (switches.hasCommand) {
      UnquoteWhole(switches.command);
      if (!switches.command.empty()) ProcessLine(switches.command, !sh.transient);
    }
  } catch (const BreakUnwind&) {
    // An error that unwinds during start-up ends the process.
    FlushOutput();
    os::RestoreTerminal();
    return 1;
  }
  // The interactive loop, unless /C.
  if (!sh.transient) MainLoop();
  // "/C" ends with ErrorLevel, but never with 0 after a last command that
  // failed: its caller (make, say) must see the failure. A pipe's child ends
  // with ErrorLevel (the parent's ErrorLevel) and hands its status back.
  const bool failed = sh.transient && !sh.isPipeChild && sh.lastStatus != 0;
  ExitShell(failed ? sh.lastStatus : sh.errorLevel);
}

}  // namespace kesh
