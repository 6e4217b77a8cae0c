// LOG: the command log and (with /H) the history log. Each entry is written
// with one append, so shells that log to one file interleave whole lines.
#include <cstdint>
#include <optional>
#include <string>

#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "filecmds/files.h"
#include "os/errors.h"
#include "os/files.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

// Both logs run through the same helpers: FieldsOf picks the option members of one log, and the
// rest reach the session options through those member pointers. CmdLog strips the leading
// switches, then sets a new file, shows the state, switches it, or writes the remaining text as an
// entry. AppendToLog writes through the same WriteEntry, which does not test the on flag, so that
// choice lies with the caller. A failed write turns the log off.
constexpr std::size_t kLogNameMax = 127;

// The members are pointers into SessionOptions, not values. The name member holds a number that
// OptionText resolves to text and StoreString sets.
struct LogFields {
  std::uint8_t SessionOptions::*on;
  std::int16_t SessionOptions::*name;
  const char* defaultName;
};

LogFields FieldsOf(bool historyLog) {
  if (historyLog) return {&SessionOptions::HistLogOn, &SessionOptions::HistLogName, "KESHHLOG"};
  return {&SessionOptions::LogOn, &SessionOptions::LogName, "KESHLOG"};
}

// The log's file name; made from the boot drive on first use and stored.
std::string LogName(const LogFields& fields) {
  SessionOptions& options = Options();
  std::string name(OptionText(options, options.*fields.name));
  if (name.empty()) {
    // With boot drive C the command log becomes C:\KESHLOG.
    name = std::string(1, options.BootDrive) + ":\\" + fields.defaultName;
    StoreString(options, fields.name, name);
  }
  return name;
}

std::string EntryText(std::string_view text) {
  const os::DateTime now = os::Now();
  const std::size_t start = text.find_first_not_of(" \t");
  std::string entry =
      "[" + FormatShortDate(now.month, now.day, now.year) + " " + FormatClockTime(now, !TwelveHourClock()) + "] ";
  // Blank text has no start, and substr would throw on npos, so such an entry holds only the time
  // stamp.
  if (start != std::string_view::npos) entry += text.substr(start);
  entry += Options().LineEnds == kLineEndsCrLf ? "\r\n" : "\n";
  return entry;
}

int WriteEntry(const LogFields& fields, std::string_view text) {
  const std::string name = LogName(fields);
  os::Handle handle = -1;
  int error = os::OpenFile(name, os::OpenMode::Append, handle);
  if (error == 0) {
    const os::OwnedHandle owner(handle);
    const std::string entry = EntryText(text);
    std::size_t written = 0;
    error = os::WriteHandle(handle, entry.data(), entry.size(), written);
    // A short write that reports no error still counts as a failure, so a cut-off entry also turns
    // the log off.
    if (error == 0 && written != entry.size()) error = os::kErrorDiskFull;
  }
  if (error == 0) return 0;
  Options().*fields.on = 0;
  return ReportError(error, name);
}

int SetLogFile(const LogFields& fields, const std::string& word) {
  std::string name = word.substr(0, std::min(word.size(), kLogNameMax));
  // A device name is kept as typed, since making it a full path would turn it into an ordinary
  // file name.
  if (!os::IsDeviceName(name)) {
    const auto full = MakeFullPath(name, false);
    if (!full) return 2;
    name = *full;
  }
  // The flag is set only once the name is stored, so a failure leaves the log's state as it was.
  if (StoreString(Options(), fields.name, name) != 0) return 2;
  Options().*fields.on = 1;
  return 0;
}

}  // namespace

void AppendToLog(std::string_view text, bool historyLog) { WriteEntry(FieldsOf(historyLog), text); }

int CmdLog(int argc, char** argv) {
  std::string args = ArgumentText(argc, argv);
  bool history = false;
  std::string newName;
  // Switches lead: /H, and /W with the word after it.
  for (;;) {
    const std::size_t start = args.find_first_not_of(" \t");
    if (start == std::string::npos || args[start] != Options().SwitchChar) break;
    const char letter = start + 1 < args.size() ? UpperAscii(args[start + 1]) : '\0';
    if (letter == 'H') {
      history = true;
      // Erasing through the letter lets switches follow each other without a blank, as in "/H/W
      // name".
      args.erase(0, start + 2);
    } else if (letter == 'W') {
      args.erase(0, start + 2);
      const std::optional<Argument> name = ArgumentAt(args, 0, CurrentArgumentRules());
      if (!name || name->text.empty()) return ShowUsage("[/H][ON | OFF | /W ?][text]");
      newName = name->text;
      args.erase(0, name->position + newName.size());
    } else {
      // An unknown switch ends the loop and stays in the text.
      break;
    }
  }
  const LogFields fields = FieldsOf(history);
  if (!newName.empty()) return SetLogFile(fields, newName);
  const std::size_t start = args.find_first_not_of(" \t");
  const std::string_view text = start == std::string::npos ? std::string_view{} : std::string_view(args).substr(start);
  if (text.empty()) {
    Print("LOG (%s) is %s\n", LogName(fields), Options().*fields.on ? "ON" : "OFF");
    return 0;
  }
  // The whole text must match: "LOG ON duty" writes an entry.
  if (EqualNoCase(text, "ON") || EqualNoCase(text, "OFF")) {
    Options().*fields.on = EqualNoCase(text, "ON") ? 1 : 0;
    return 0;
  }
  return WriteEntry(fields, text);
}

}  // namespace kesh
