// TYPE: show files. Plain TYPE copies the bytes up to a Ctrl+Z; /L numbers
// the lines and /P pauses at each page, counting the screen lines a long line
// takes.
#include <algorithm>
#include <string>
#include <vector>

#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/files.h"
#include "filecmds/paged_lines.h"
#include "os/console.h"
#include "os/errors.h"
#include "os/files.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/A:-rhsda /LP] ?...";
// One bit for each place in the "*LP" handed to ParseSwitches: 1 for the "*", 2 for L, 4 for P.
// The letters and these values must change together.
constexpr std::uint32_t kSwitchAttributes = 1, kSwitchL = 2, kSwitchP = 4;
constexpr std::size_t kBlock = 65536;
constexpr std::size_t kMaxLine = 1023;
constexpr char kCtrlZ = '\x1a';

// What the bytes written to the screen may have switched in the terminal.
struct ScreenEffects {
  bool controls = false;         // an escape or shift byte went out
  bool alternateScreen = false;  // the data entered the alternate screen
  // The flags are only ever raised, so one object can gather what all the files of a command sent.
  void Note(std::string_view bytes) {
    if (bytes.find_first_of(std::string_view("\x1b\x0e\x0f\x9b", 4)) == std::string_view::npos) return;
    controls = true;
    for (std::string_view mode : {"[?1049h", "[?1047h", "[?47h"})
      if (bytes.find(mode) != std::string_view::npos) alternateScreen = true;
  }
};

// Copies the file's bytes up to its first Ctrl+Z. 0, or 2 after a report.
int CopyBytes(os::Handle file, const std::string& name, ScreenEffects* effects) {
  std::string block(kBlock, '\0');
  for (;;) {
    BreakCheck();
    std::size_t got = 0;
    if (const int rc = os::ReadHandle(file, block.data(), block.size(), got); rc != 0) return ReportError(rc, name);
    if (got == 0) return 0;
    std::string_view data(block.data(), got);
    const std::size_t stop = data.find(kCtrlZ);
    // Cuts the Ctrl+Z and all that follows it in this block, before Note and PutString see the
    // data.
    if (stop != std::string_view::npos) data = data.substr(0, stop);
    if (effects) effects->Note(data);
    PutString(data);
    if (stop != std::string_view::npos) return 0;
  }
}

// Writes the file line by line through the pager, numbered with /L.
int WriteLines(os::Handle file, const std::string& name, bool numbers) {
  // Holds what has been read but not yet written, starting at the index at; bytes before that are
  // used up and go at the next read.
  std::string buffer;
  std::size_t at = 0;
  bool ended = false;
  unsigned long number = 0;
  std::string block(kBlock, '\0');
  for (;;) {
    std::size_t end = buffer.find_first_of(std::string_view("\n\x1a", 2), at);
    // Reads on until a line end turns up, the file ends or more than kMaxLine bytes wait. With
    // exactly 1023 waiting it still reads, so that a line feed right behind them is taken with
    // their line and does not become an empty line of its own.
    while (end == std::string::npos && !ended && buffer.size() - at <= kMaxLine) {
      BreakCheck();
      buffer.erase(0, at);
      at = 0;
      std::size_t got = 0;
      if (const int rc = os::ReadHandle(file, block.data(), block.size(), got); rc != 0) return ReportError(rc, name);
      if (got == 0) ended = true;
      buffer.append(block.data(), got);
      end = buffer.find_first_of(std::string_view("\n\x1a", 2), at);
    }
    // Without this, a file ending in a line feed would show one more, empty line.
    if (at >= buffer.size() && (ended || end == std::string::npos)) return 0;
    const bool atCtrlZ = end != std::string::npos && buffer[end] == kCtrlZ;
    // A longer line goes out in pieces, each numbered as a line: 2500 bytes before the line feed
    // give pieces of 1023, 1023 and 454.
    std::size_t length = std::min((end == std::string::npos ? buffer.size() : end) - at, kMaxLine);
    // A Ctrl+Z at the start of a line ends the output with no empty numbered line for it.
    if (atCtrlZ && length == end - at && length == 0) return 0;
    std::string line = buffer.substr(at, length);
    at += length;
    if (at == end && !atCtrlZ) ++at;  // the line feed
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (numbers) line.insert(0, Format("%4lu : ", ++number));
    WritePagedLine(line);
    // The Ctrl+Z was not stepped over, so reaching it means the text before it is written in full.
    if (atCtrlZ && at == end) return 0;
  }
}

int TypeFile(const std::string& name, bool lines, bool numbers, ScreenEffects* effects) {
  os::Handle raw = -1;
  if (const int rc = os::OpenFile(name, os::OpenMode::Read, raw); rc != 0) return ReportError(rc, name);
  const os::OwnedHandle file(raw);
  return lines ? WriteLines(file.Get(), name, numbers) : CopyBytes(file.Get(), name, effects);
}

std::string WithoutQuotes(std::string name) {
  std::erase(name, '"');
  return name;
}

}  // namespace

int CmdType(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  RangeFilter ranges;
  if (ParseRanges(text, ranges, false) != 0) return 2;
  // The selection outlives this call, so one left by an earlier command is cleared before the
  // switches are parsed.
  FileAttributes() = AttributeSelection{};
  std::uint32_t switches = 0;
  if (ParseSwitches(text, "*LP", switches, false) != 0) return ShowUsage(kUsage);
  if (NthArg(text, 0).empty()) return ShowUsage(kUsage);
  ResetPaging();
  if (switches & kSwitchP) SetPageLength(os::ScreenRows() - 1);
  // Either switch selects the line writer, but only /L numbers: /P alone pages plain lines.
  const bool lines = (switches & (kSwitchL | kSwitchP)) != 0;
  ScreenEffects effects;
  ScreenEffects* const watch = os::IsConsole(os::kStdOut) ? &effects : nullptr;
  std::uint16_t flags = kFindHidden | kFindSystem | kFindApplyRanges | kFindPrivate;
  if (switches & kSwitchAttributes) flags |= kFindApplyAttributes;
  // Takes each failure and is never set back to 0, so a good file after a bad one still leaves the
  // command failed.
  int result = 0;
  try {
    for (int i = 0;; ++i) {
      const std::string argument = WithoutQuotes(NthArg(text, i));
      if (argument.empty()) break;
      if (os::IsDeviceName(argument)) {
        const std::string device = UpperCopy(argument);
        // NUL is passed over as an empty file would be, leaving the result alone; other devices
        // are refused and the loop goes on.
        if (device != "NUL" && device != "NUL:" && device != "\\DEV\\NUL")
          result = ReportError(os::kErrorAccessDenied, argument);
        continue;
      }
      std::optional<std::string> full = MakeFullPath(argument, false);
      if (!full) {
        result = 2;
        continue;
      }
      FindContext context;
      context.ranges = ranges;
      std::string spec = *full, found;
      bool any = false;
      // The first call starts the search and later ones continue it in the same context, which is
      // why each argument gets its own.
      for (bool first = true; FindFile(first, spec, flags, context, &found); first = false) {
        any = true;
        if (const int rc = TypeFile(found, lines, (switches & kSwitchL) != 0, watch); rc != 0) result = rc;
      }
      if (!any) result = 2;
    }
  } catch (...) {
    if (effects.controls) os::ResetTerminalModes(effects.alternateScreen);
    throw;
  }
  // Must come before the reset: escape bytes still buffered would otherwise reach the terminal
  // after it and switch it again.
  FlushOutput();
  if (effects.controls) os::ResetTerminalModes(effects.alternateScreen);
  return result;
}

}  // namespace kesh
