// Reading an INI file: lines, sections, the INIQuery dialogue and error reports.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "config/host_files.h"
#include "config/ini.h"
#include "text/ascii.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "editor/editor.h"
#include "os/console.h"
#include "os/files.h"
#include "os/paths.h"

namespace kesh {
namespace {

constexpr std::size_t kIniLineMax = 511;

bool iniLoaded = false;

// The next line of the file as the shell's line reader splits it: up to CR,
// LF or Ctrl+Z and at most kIniLineMax characters (the rest of a longer line
// is the next line). False at the end (or at a Ctrl+Z). Read a line at a
// time, so a file of any size never has to fit in memory.
bool NextLine(os::Handle handle, std::string& line) {
  if (ReadLine(handle, line, kIniLineMax, false) <= 0) return false;
  // A line is a C string to the directives: it ends at a NUL byte.
  line.resize(std::min(line.find('\0'), line.size()));
  return true;
}

int ReadUpperKey() {
  FlushOutput();
  const int key = os::ReadKey();
  return key >= 'a' && key <= 'z' ? key - 32 : key;
}

enum class Answer { Apply, Skip, Stop };

// INIQuery: shows the line and asks what to do with it; E edits it in place.
Answer AskAboutLine(std::string& line) {
  while (true) {
    Print("%s  (Y/N/Q/R/E) ? ", line);
    const int key = ReadUpperKey();
    if (key < 0) {
      NewLine();
      return Answer::Stop;  // no keyboard left to answer
    }
    if (key == 'Y' || key == 'N' || key == 'Q' || key == 'R' || key == 'E') {
      Print("%c\n", static_cast<char>(key));
    }
    switch (key) {
      case 'Y': return Answer::Apply;
      case 'N': return Answer::Skip;
      case 'Q': return Answer::Stop;
      case 'R': Options().INIQuery = 0; return Answer::Apply;
      case 'E':
        return EditLine(line, kIniLineMax, kEditKeepContents | kEditPlainInput) < 0 ? Answer::Skip : Answer::Apply;
      default: NewLine(); ErrorBeep();
    }
  }
}

// While the start-up switches are read, whether the shell stays interactive
// is not known yet ("@x.ini /c cmd"): the pause after an error waits for them.
bool gPausesHeld = false;
bool gPausePending = false;

void PauseAfterError() {
  // Only a person at the keyboard of an interactive shell is waited for: a
  // key read from redirected input would be taken from the commands that
  // follow, and a "/C" shell (a make recipe, a pipe's child) would hang.
  const Shell& sh = TheShell();
  if (Options().PauseOnError && os::IsConsole(os::kStdIn) && !sh.transient && !sh.isPipeChild) {
    PrintTo(os::kStdErr, "Press any key when ready...");
    ReadUpperKey();
    PutString(os::kStdErr, "\n");
  }
}

void ReportLineError(int lineNumber, std::string_view file, const std::string& message, std::string_view line) {
  PrintTo(os::kStdErr, "Error on line %d of %s:\n  %s \"%s\"\n", lineNumber, ShownOnStandardError(file), message,
          ShownOnStandardError(DirectiveName(line)));
  if (gPausesHeld)
    gPausePending = true;
  else
    PauseAfterError();
}

// "KESH.INI" under the user's configuration directory, in the shell's form.
// Read from the process environment: at start-up the shell's own list may not
// be built yet.
std::string UserIniFile() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg)
    base = xdg;
  else if (home && *home)
    base = std::string(home) + "/.config";
  else
    return {};
  return os::ShellName(base + "/kesh/KESH.INI");
}

std::string DirectoryOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1));
}

// A file the search finds (rather than one the user named) is read only when
// it is a plain file: opening a FIFO put there would wait for ever. The
// program's directory and the boot drive's root are listed at start-up
// anyway (KSTART is looked for there), so their listing answers at once.
bool LoadFoundIniFile(const std::string& name, bool listed = false) {
  return !name.empty() && (listed ? os::IsListedRegularFile(name) : os::IsRegularFile(name)) && LoadIniFile(name) == 0;
}

}  // namespace

int LoadIniFile(std::string_view name) {
  if (!name.empty() && name.front() == '@') name.remove_prefix(1);
  if (name.empty()) return -1;
  const std::string file = os::FullName(name);
  os::Handle handle = -1;
  if (os::OpenFile(file, os::OpenMode::Read, handle) != 0) return -1;  // a directory cannot be opened

  SessionOptions& options = Options();
  const unsigned skipMask = kOtherSection | (options.ShellNumber == 0 ? kSecondarySection : kPrimarySection);
  unsigned sections = 0, current = 0;
  int lineNumber = 0;
  std::string line;
  while (NextLine(handle, line)) {
    ++lineNumber;
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == ';') continue;
    line.erase(0, first);
    if (options.INIQuery) {
      const Answer answer = AskAboutLine(line);
      if (answer == Answer::Stop) break;
      if (answer == Answer::Skip) continue;
    }
    std::string message;
    const int result = ApplyDirective(line, options, current & skipMask, message);
    if (result < 0) {
      current = static_cast<unsigned>(-result);
      sections |= current & (kPrimarySection | kSecondarySection);
    } else if (result > 0) {
      ReportLineError(lineNumber, file, message, line);
    }
  }
  os::CloseHandle(handle);
  options.IniSections = static_cast<std::uint16_t>(sections);
  StoreString(options, &SessionOptions::LoadedIniFile, file);
  iniLoaded = true;
  return 0;
}

bool IniFileLoaded() { return iniLoaded; }

void ForgetIniFileLoaded() { iniLoaded = false; }

void LoadDefaultIniFile() {
  if (iniLoaded) return;
  const std::string besideProgram = DirectoryOf(TheShell().shellPath) + "KESH.INI";
  const std::string bootRoot = std::string(1, Options().BootDrive) + ":\\KESH.INI";
  bool found = LoadFoundIniFile(besideProgram, true);
  if (!found && !EqualNoCase(os::FullName(besideProgram), os::FullName(bootRoot)))
    found = LoadFoundIniFile(bootRoot, true);
  if (!found) LoadFoundIniFile(UserIniFile());
  iniLoaded = true;
}

int ApplyCommandLineDirective(std::string_view directive) {
  LoadDefaultIniFile();
  std::string message;
  if (ApplyDirective(directive, Options(), 0, message) > 0) return ReportError(kCommandLineDirective, directive);
  return 0;
}

// A secondary shell reads its INI file only when asked to; otherwise it keeps
// the settings it inherited, which already are those of the INI file (and of
// every SETDOS since), so the default INI file is not read again either.
void LoadSecondaryIniFile() {
  const SessionOptions& options = Options();
  if (options.ShellNumber == 0) return;
  if (TheShell().inheritedOptions) iniLoaded = true;
  // Copies: reading the file rewrites the string area the names live in.
  const std::string next(OptionText(options, options.NextINIFile));
  if (!next.empty()) {
    LoadIniFile(next);
    return;
  }
  const std::string loaded(OptionText(options, options.LoadedIniFile));
  if (!loaded.empty() && (options.IniSections & kSecondarySection)) LoadIniFile(loaded);
}

void HoldIniErrorPauses() { gPausesHeld = true; }

void ReleaseIniErrorPauses() {
  gPausesHeld = false;
  if (std::exchange(gPausePending, false)) PauseAfterError();
}

}  // namespace kesh
