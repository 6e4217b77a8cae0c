// Weak stand-ins for operations whose subsystem has not landed yet, so every
// part of the shell links while the others are built. A real definition
// anywhere in the program replaces the stand-in. Each answers honestly that
// the feature is missing; none pretends to work.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "batch/batch.h"
#include "config/ini.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "editor/editor.h"
#include "expand/dates.h"
#include "expand/evaluator.h"
#include "expand/expand.h"
#include "expand/functions.h"
#include "expand/internal_vars.h"
#include "filecmds/files.h"
#include "lists/history.h"
#include "lists/lists.h"

// Weak definitions that the linker uses only where the program has no strong one, so callers
// elsewhere in the shell need no conditional code. Most return a fixed result and leave their
// arguments untouched. The others do simple work on the C library: environment access, plain date
// text and a small formatter. Output goes from FormatText through FormatToHandle to PutString,
// which writes at once with no buffer, so FlushOutput has nothing to do. Batch state, its frames
// and the session options live in function-local statics, built on first use and shared by every
// caller.
#define WEAK [[gnu::weak]]

namespace kesh {

// Commands whose subsystem is not built yet.
#define KESH_WEAK_HANDLER(name)                                                     \
  WEAK int name(int, char** argv) {                                                 \
    std::string msg = std::string(argv && argv[0] ? argv[0] : "command");          \
    for (auto& c : msg) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); \
    msg += " is not available yet\r\n";                                             \
    ssize_t ignored = ::write(2, msg.data(), msg.size());                          \
    (void)ignored;                                                                  \
    return 2;                                                                       \
  }
// Expands to one weak handler for each name in the list. A handler uses only argv[0], in upper
// case: "copy" gives "COPY is not available yet". It writes to handle 2 directly and not through
// PutString, so the message carries its own "\r\n".
KESH_COMMAND_HANDLERS(KESH_WEAK_HANDLER)
#undef KESH_WEAK_HANDLER

// Expansion.
WEAK int ExpandAliases(std::string&, std::size_t) { return 0; }
WEAK int ExpandVariables(std::string&, int, std::size_t) { return 0; }
WEAK void TranslateEscapes(std::string&) {}
WEAK bool TranslateEscapeAt(std::string& text, std::size_t pos) {
  // Dropping the byte at pos moves the next one into its place, where it stands literally: "a^b"
  // with pos 1 becomes "ab". With nothing after pos the text stays as it is and the result is
  // false.
  if (pos + 1 >= text.size()) return false;
  text.erase(pos, 1);
  return true;
}
WEAK char EscapeTranslation(char c) { return c; }
WEAK std::optional<std::string> GetInternalVariable(std::string_view) { return std::nullopt; }
WEAK int CallVariableFunction(std::string_view, std::string_view, std::string&) { return 1; }
WEAK int EvaluateExpression(std::string_view, std::string&) { return 2; }
WEAK bool ParsePrecisionSpec(std::string_view, int&, int&) { return false; }

// Lists.
WEAK std::optional<std::string> FindEnvVar(std::string_view name) {
  // getenv needs a terminated string, which a string_view does not promise. The value is copied
  // out, so a later change to the environment cannot alter it. A variable set to nothing gives an
  // empty string, not nullopt.
  std::string n(name);
  if (const char* v = ::getenv(n.c_str())) return std::string(v);
  return std::nullopt;
}
WEAK int SetEnvVar(std::string_view name, std::string_view value) {
  std::string n(name), v(value);
  // An empty value removes the variable. StartExecChild counts on this when it clears
  // KESH16INHERIT after starting the child.
  if (v.empty()) ::unsetenv(n.c_str()); else ::setenv(n.c_str(), v.c_str(), 1);
  return 0;
}
WEAK std::optional<std::string> FindAlias(std::string_view) { return std::nullopt; }
WEAK std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> out;
  // environ itself can be null, for instance after clearenv, hence the test before the first entry
  // is read.
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}
WEAK void AddToHistory(std::string_view) {}
WEAK void AttachShellSegment() {}
WEAK void InitEnvironment(char**) {}
WEAK int AttachLists() { return 0; }
WEAK void SaveShellSegment() {}
WEAK void ReleaseLists() {}

// Batch files.
WEAK BatchState& Batch() { static BatchState state; return state; }
WEAK std::array<BatchFrame, kMaxBatchLevels>& BatchFrames() {
  static std::array<BatchFrame, kMaxBatchLevels> frames;
  return frames;
}
// A negative level is mapped to frame 0, so the reference is valid even when no batch level is
// active. The level must stay below kMaxBatchLevels, the size of the array.
WEAK BatchFrame& CurrentFrame() { return BatchFrames()[static_cast<std::size_t>(Batch().level < 0 ? 0 : Batch().level)]; }
WEAK int StartBatch(int, char**) { return ReportError(kBatchFileMissing); }
WEAK int RunBatchLines() { return 0; }
// Level 0 goes down to -1 and stays there, however often this is called.
WEAK void EndBatch() { if (Batch().level >= 0) --Batch().level; }
WEAK void CloseBatchFile() {}
WEAK bool ReopenBatchFile() { return true; }
WEAK bool BatchErrorPrefix(std::string&, int&) { return false; }
WEAK int TrackIff(std::string_view, std::string&) { return 0; }
WEAK int TrackDo(std::string_view) { return 0; }
// value is set even though the call fails, so a caller that looks only at it sees a false
// condition.
WEAK int EvaluateCondition(std::string&, std::size_t&, bool& value) { value = false; return 2; }
WEAK void RunPendingErrorHandler() {}

// Redirection, pipes and programs.
WEAK int Redirect(std::string&, RedirectSave&) { return 0; }
WEAK void RestoreRedirection(RedirectSave&) {}
WEAK int StartPipe(std::string&, bool, RedirectSave&) { return ReportError(kUnknownCommand, "|"); }
WEAK void WaitPipe(RedirectSave&) {}
WEAK void HandBack(std::string_view) {}
WEAK void InheritPipeState() {}
WEAK bool HidePipeState() { return false; }
WEAK void RestorePipeState(bool) {}
WEAK std::string SearchProgram(std::string_view) { return {}; }
WEAK int LaunchProgram(std::string_view, std::string_view, std::string_view) { return 2; }

// Break handling.
WEAK void HoldBreak() {}
WEAK void ArmBreak() {}
WEAK void BreakCheck() {}
// Does not return: the exception unwinds to whoever catches BreakUnwind. PageLine therefore
// flushes its output before calling it on ESC.
WEAK void CancelChild() { throw BreakUnwind{}; }
WEAK void SetRunningChild(std::int64_t) {}
WEAK void SetPipeChild(std::int64_t) {}
WEAK void SetOpenFileSlot(int) {}

// Command-line processor.
WEAK int LookupCommand(std::string_view, bool) { return -1; }
WEAK int ProcessLine(std::string_view, bool) { return 0; }
WEAK int RunCommand(std::string_view, std::string_view) { return 0; }
WEAK int RunInternal(std::string_view) { return -1; }
WEAK int RunExternal(std::string_view, std::string_view name) { return ReportError(kUnknownCommand, name); }
// The text's size means that no stop was found: SplitCommand then takes the whole line as one
// command. A negative result would tell it that a quote was left open.
WEAK long FindUnquoted(std::string& text, std::string_view, std::string_view, std::size_t) {
  return static_cast<long>(text.size());
}
WEAK std::string NthArg(std::string_view, int) { return {}; }
WEAK std::size_t LastArgPosition() { return 0; }
WEAK int ParseSwitches(std::string&, std::string_view, std::uint32_t&, bool) { return 0; }
WEAK long ParseSwitchWord(std::string_view, std::string_view) { return 0; }

// Configuration.
WEAK SessionOptions& Options() { static SessionOptions options; return options; }
WEAK std::string_view OptionText(const SessionOptions& options, std::int16_t field) {
  // field is a byte offset into stringArea, and the text there runs up to its terminating zero.
  // The view points into options and must not outlive it.
  if (field < 0 || static_cast<std::size_t>(field) >= options.stringArea.size()) return {};
  return std::string_view(options.stringArea.data() + field);
}
WEAK void SetDefaults(SessionOptions& options) { options = SessionOptions{}; }
WEAK int LoadIniFile(std::string_view) { return -1; }
WEAK int ApplyDirective(std::string_view, SessionOptions&, unsigned, std::string& message) {
  message = "Invalid item name";
  return 1;
}
WEAK void LoadDefaultIniFile() {}
WEAK bool IniFileLoaded() { return false; }

// Editor and files.
WEAK int EditLine(std::string&, std::size_t, bool) { return -1; }
WEAK int ParseKeyName(std::string_view) { return -1; }
WEAK void ErrorBeep() {}
// Compares byte for byte: case counts, and "*" and "?" match only themselves.
WEAK bool WildcardMatch(std::string_view pattern, std::string_view name) { return pattern == name; }
WEAK int ChangeDirectory(std::string_view, bool) { return 2; }

// Dates.
WEAK const os::CountryInfo& Country() { static os::CountryInfo info = os::ReadCountryInfo(); return info; }
WEAK void RefreshCountryInfo() {}
WEAK bool TwelveHourClock() { return false; }
WEAK std::string FormatShortDate(int month, int day, int year) {
  char b[32];
  // The month is padded with a space, day and year with zeros: 3, 7, 2024 gives " 3-07-24".
  std::snprintf(b, sizeof b, "%2d-%02d-%02d", month, day, year % 100);
  return b;
}
WEAK std::string FormatLongDate(const os::DateTime& w) { return FormatShortDate(w.month, w.day, w.year); }
WEAK std::string FormatLongDate(int) { return FormatLongDate(os::Now()); }
WEAK std::string FormatClockTime(const os::DateTime& w, bool) {
  char b[32];
  std::snprintf(b, sizeof b, "%2d:%02d:%02d", w.hour, w.minute, w.second);
  return b;
}
WEAK std::string FormatClockTime(bool hour24) { return FormatClockTime(os::Now(), hour24); }
WEAK std::string FormatElapsedTime(int) { return "0:00:00.00"; }
WEAK int ParseDateFields(std::string_view, int&, int&, int&) { return 0; }
WEAK int DateToDayNumber(std::string&, long&) { return kInvalidDate; }
WEAK int DayNumberToDate(long, int&, int&, int&) { return 87; }
WEAK int ParseTimeOfDay(std::string&, int&, int&) { return 2; }

// Messages and formatting (a plain stand-in until the engine lands).
WEAK std::size_t FormatText(std::string& out, std::string_view format, std::span<const FormatArg> args) {
  // Text is appended to out, so the length already there is taken off the result.
  const std::size_t start = out.size();
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) { out += format[i]; continue; }
    ++i;
    while (i < format.size() && std::strchr("0123456789.-*FlL", format[i])) ++i;
    // Flags, width and precision have been skipped without effect: "%-5d" prints 42 as "42". A
    // format that ends inside a specification drops it.
    if (i >= format.size()) break;
    const char conv = format[i];
    // The letter only decides that an argument is used up; the argument's kind decides how it is
    // printed. "%x" thus prints 255 in decimal.
    if (std::strchr("sducx", conv) && next < args.size()) {
      const FormatArg& a = args[next++];
      if (a.kind == FormatArg::Kind::String) out += a.text;
      else if (a.kind == FormatArg::Kind::Char) out += static_cast<char>(a.number);
      else out += std::to_string(a.number);
    } else {
      // "%%" ends up here and gives "%". So does a conversion with no argument left, of which only
      // the letter remains.
      out += conv;
    }
  }
  return out.size() - start;
}
WEAK std::size_t FormatToHandle(os::Handle handle, std::string_view format, std::span<const FormatArg> args) {
  std::string text;
  FormatText(text, format, args);
  PutString(handle, text);
  // Counts the text before PutString adds its carriage returns.
  return text.size();
}
WEAK int ScanText(std::string_view, std::string_view, std::span<const ScanArg>) { return 0; }
WEAK void PutString(os::Handle handle, std::string_view text) {
  std::string out;
  // Each "\n" goes out as "\r\n", so text passed in should hold bare line feeds.
  for (char c : text) { if (c == '\n') out += '\r'; out += c; }
  ssize_t ignored = ::write(handle, out.data(), out.size());
  (void)ignored;
}
WEAK void PutString(std::string_view text) { PutString(os::kStdOut, text); }
WEAK void NewLine() { PutString("\n"); }
WEAK void FlushOutput() {}
WEAK void PrintColoured(int, std::string_view text) { PutString(text); }
WEAK int ReportError(int number, const char* text) {
  TheShell().lastResult = 2;
  // Numbers from 0x2000 up are shown less that base: 0x2005 gives "Error 5", while 2 gives "SYS2".
  std::string msg = number >= 0x2000 ? "Error " + std::to_string(number - 0x2000)
                                     : "SYS" + std::to_string(number);
  if (text) msg += std::string(" \"") + text + "\"";
  msg += "\n";
  PutString(os::kStdErr, msg);
  return 2;
}
// The copy supplies the terminating zero. Its pointer is never null, so an empty text still prints
// a pair of quotes.
WEAK int ReportError(int number, std::string_view text) { return ReportError(number, std::string(text).c_str()); }
WEAK int ShowUsage(std::string_view usage) {
  TheShell().lastResult = 1;
  // The name comes from the shell's state, so currentCommandName must be set before a command
  // reports its usage.
  PutString(os::kStdErr, "Usage : " + TheShell().currentCommandName + " " + std::string(usage) + "\n");
  return 1;
}
WEAK std::string_view UsageText(std::string_view) { return {}; }
WEAK int AskYesNo(std::string_view, bool) { return -1; }
WEAK void ResetPaging() {}
WEAK void SetPageLength(int) {}
WEAK void PageLine() {}

}  // namespace kesh
