// The start-up of a shell process, in its fixed order, and its shell switches.
#include "core/startup.h"
#include "core/launch.h"

#include <cctype>
#include <cstdio>
#include <cstring>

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
#include "filecmds/files.h"
#include "lists/lists.h"
#include "os/platform_settings.h"
#include "os/console.h"
#include "os/dir_cache.h"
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
  std::string directory;                // "kesh /path/to/dir": where the shell starts
  std::string script;                   // "kesh /path/to/script.btm args": run, then exit
  std::string scriptTyped, scriptArguments;
};

constexpr const char* kUsageText =
    "Usage: kesh [directory] [@inifile] [/C command | /K command] [/L[A|H|D]] [/S] [/Q] [//directive] [command]\n"
    "       kesh script.btm [arguments]\n"
    "  /C command   run the command and exit with its status\n"
    "  /K command   run the command and stay\n"
    "  /L[A|H|D]    local aliases, history, directory history (all three without a letter)\n"
    "  /S           Ctrl+C and Ctrl+Break ignored while starting\n"
    "  //name=value one INI directive, applied after the INI file\n"
    "  --help, --version\n";

// A word as a Linux shell passes it ("/path/to/dir", "./script"): the shell
// name of what it names on the host, or "" when it names nothing. A word
// from "/" is a host path, whatever drive holds it, unless it reads as one
// of the shell's switches ("/c", "/srv": write "/srv/" for that directory).
std::string HostWordName(std::string_view word) {
  if (word.empty() || word.find_first_of("\"`") != std::string_view::npos) return {};
  if (word[0] == '/') {
    const bool oneComponent = word.find('/', 1) == std::string_view::npos;
    if (word.size() < 2 || (oneComponent && std::strchr("cCkKlLsSqQ/", word[1]))) return {};
    const std::string name = os::ShellName(word);
    return os::PathExists(name) ? name : std::string();
  }
  return os::PathExists(word) ? os::FullName(word) : std::string();
}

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

// The shell's own switches, read from the command tail word by word.
class SwitchReader {
 public:
  explicit SwitchReader(Shell& sh) : sh_(sh), tail_(sh.commandTail), switchChar_(Options().SwitchChar) {}

  StartupSwitches Read() {
    std::size_t start = 0, end = 0;
    while (NextArgument(tail_, from_, "`\"", start, end))
      if (Word(start, end) == Step::Stop) break;
    return std::move(out_);
  }

 private:
  enum class Step { Next, Stop };

  Step Word(std::size_t start, std::size_t end);
  Step IniFile(std::size_t start);
  Step Transient(std::size_t start, std::size_t end);
  Step Keep(std::size_t start, std::size_t end);
  void LocalLists(std::size_t start, std::size_t end);

  Step TakeCommandFrom(std::size_t position) {
    out_.command = tail_.substr(position);
    out_.hasCommand = true;
    return Step::Stop;
  }

  Shell& sh_;
  std::string tail_;
  const char switchChar_;
  std::size_t from_ = 0;
  StartupSwitches out_;
};

SwitchReader::Step SwitchReader::Word(std::size_t start, std::size_t end) {
  const std::string word = tail_.substr(start, end - start);
  if (word[0] == '@') return IniFile(start);
  // From another shell: a directory to start in, or a batch file to run (a
  // "#!/usr/bin/env kesh" script) with the rest as its arguments. A word
  // from "/" that names one is no switch.
  if (word[0] != '-' && out_.script.empty()) {
    // The path runs to the next blank: its "/" separate directories.
    const std::size_t blank = std::min(tail_.find_first_of(" \t", start), tail_.size());
    const std::string path = tail_.substr(start, blank - start);
    if (const std::string name = HostWordName(path); !name.empty()) {
      if (os::IsDirectory(name)) {
        out_.directory = name;
        from_ = blank;
        return Step::Next;
      }
      if (os::IsRegularFile(name)) {
        out_.script = name;
        out_.scriptTyped = path;
        const std::size_t args = tail_.find_first_not_of(" \t", blank);
        out_.scriptArguments = args == std::string::npos ? std::string() : tail_.substr(args);
        sh_.transient = true;
        return Step::Stop;
      }
    }
  }
  if (word[0] != switchChar_ && word[0] != '-') return TakeCommandFrom(start);
  const char raw = start + 1 < tail_.size() ? tail_[start + 1] : '\0';
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
  if (raw == switchChar_ && word[0] == switchChar_) {
    // "//directive": the text up to the next blank.
    std::size_t stop = tail_.find_first_of(" \t", start + 2);
    if (stop == std::string::npos) stop = tail_.size();
    out_.directives.push_back(tail_.substr(start + 2, stop - start - 2));
    from_ = stop;
    return Step::Next;
  }
  switch (letter) {
    case 'C': return Transient(start, end);
    case 'K': return Keep(start, end);
    case 'L': LocalLists(start, end); return Step::Next;
    case 'S': out_.ignoreBreaks = true; return Step::Next;
    case 'Q': return Step::Next;
    default: break;
  }
  if (word[0] == '-') return TakeCommandFrom(start);
  ReportError(os::kErrorInvalidParameter, word);
  return Step::Next;
}

// "@inifile": the INI file's name runs to the next blank ("/" in it separates
// directories), and it is only ever read, never run.
SwitchReader::Step SwitchReader::IniFile(std::size_t start) {
  const long stop = FindUnquoted(tail_, " \t", "\"", start);
  if (stop >= 0) from_ = static_cast<std::size_t>(stop);
  std::string name = tail_.substr(start + 1, from_ - start - 1);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  // From the Linux command line, "/etc/kesh.ini" is a host path, whatever
  // drive holds it.
  if (!name.empty() && name.front() == '/') {
    std::string shellName = os::ShellName(name);
    if (os::PathExists(shellName)) name = std::move(shellName);
  }
  if (LoadIniFile(name) != 0) ReportIniFileError(name);
  return Step::Next;
}

// "/C command": run it and exit. "/C kesh ..." names this shell again.
SwitchReader::Step SwitchReader::Transient(std::size_t start, std::size_t end) {
  sh_.transient = true;
  if (end > start + 2) return TakeCommandFrom(start + 2);
  std::size_t nextFrom = from_, nextStart = 0, nextEnd = 0;
  if (!NextArgument(tail_, nextFrom, "`\"", nextStart, nextEnd)) return Step::Stop;
  const std::string next = tail_.substr(nextStart, nextEnd - nextStart);
  if (!sh_.inheritedBatch && EqualNoCase(FileNamePart(next), sh_.shellName)) {
    sh_.transient = false;
    from_ = nextFrom;
    return Step::Next;
  }
  return TakeCommandFrom(nextStart);
}

// "/K command": run it and stay.
SwitchReader::Step SwitchReader::Keep(std::size_t start, std::size_t end) {
  if (end > start + 2 && std::isalnum(static_cast<unsigned char>(tail_[start + 2]))) return TakeCommandFrom(start + 2);
  std::size_t nextFrom = from_, nextStart = 0, nextEnd = 0;
  if (NextArgument(tail_, nextFrom, "`\"", nextStart, nextEnd)) TakeCommandFrom(nextStart);
  return Step::Stop;
}

// "/L", "/LA", "/LH", "/LD": local lists.
void SwitchReader::LocalLists(std::size_t start, std::size_t end) {
  LoadDefaultIniFile();
  SessionOptions& o = Options();
  const char which =
      end > start + 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(tail_[start + 2]))) : '\0';
  if (which == 'A')
    o.LocalAliases = 1;
  else if (which == 'H')
    o.LocalHistory = 1;
  else if (which == 'D')
    o.LocalDirHistory = 1;
  else
    o.LocalAliases = o.LocalHistory = o.LocalDirHistory = 1;
}

StartupSwitches ReadSwitches(Shell& sh) { return SwitchReader(sh).Read(); }

void Start(Shell& sh, int argc, char** argv, char** environment, StartupSwitches& switches) {
  const os::PrivateHandleBatch closeMovedHandlesTogether;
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
  if (PipeSegmentAdopted() || FindEnvVar("KESH16INHERIT")) {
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
  HoldIniErrorPauses();
  switches = ReadSwitches(sh);
  ReleaseIniErrorPauses();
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
  if (switches.ignoreBreaks) os::IgnoreInterruptSignals(true);
}

}  // namespace

int ShellMain(int argc, char** argv) { return ShellMain(argc, argv, nullptr); }

int ShellMain(int argc, char** argv, char** environment) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "--version")) {
    std::fputs(std::string_view(argv[1]) == "--help" ? kUsageText : "KESH/16 2.51\n", stdout);
    return 0;
  }
  Shell& sh = TheShell();
  StartupSwitches switches;
  try {
    std::string kstart;
    {
      // Start-up sees one state of each directory it looks in: the program's
      // directory and the boot drive's root are read once, for the INI file
      // and KSTART both. KSTART itself runs outside, where its commands see
      // what they change.
      const os::ListingScope oneLookAtEachDirectory;
      Start(sh, argc, argv, environment, switches);
      std::string name = "C:\\KSTART";
      name[0] = Options().BootDrive;
      kstart = FindStartupFile(name);
    }
    // The banner.
    if (!sh.transient) Print("\n%s   OS/2 Version is %s\n\n", sh.productVersion, sh.osVersionText);
    // KSTART, then the start-up command.
    RunFoundStartupFile(kstart);
    if (!switches.directory.empty()) ChangeDirectory(switches.directory, true);
    if (!switches.script.empty()) {
      RunBatchFile(switches.script, switches.scriptTyped, switches.scriptArguments, 0);
    } else if (switches.hasCommand) {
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
