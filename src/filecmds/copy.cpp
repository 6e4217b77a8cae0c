// COPY: reads the sources, their modes and the target, then copies each
// source through the COPY engine and shows the count.
#include <string>
#include <vector>

#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "filecmds/copy_command.h"
#include "os/dir_cache.h"
#include "os/errors.h"
#include "os/file_transfer.h"
#include "os/files.h"
#include "os/paths.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

// Turns the argument text of COPY into a list of sources, a target and mode bits, then runs the
// engine once for each source. Switches and names are collected first, because only after the last
// word is it known which name is the target. The target is then made a full name, and names joined
// by "+" are split into separate sources. All of this ends up in one CopyCommand, whose Transfer
// carries mode bits and an unfinished concatenation from one source to the next. Copies in flight
// must be drained before the concatenation is committed and the count shown.
constexpr std::string_view kUsage = "[/A:-rhsda /CHMNPQRSTUV] ?...[/AB] ?[/AB]";
// The position of a letter gives its CopySwitch bit: * is 0x0001, A 0x0002, B 0x0004, and so on to
// F at 0x4000. Reordering the string would change the meaning of the switches.
constexpr std::string_view kLetters = "*ABCHMNPQRSTUVF";

struct Item {
  std::string name;
  std::uint16_t mode = 0;  // kModeSourceAscii or kModeSourceBinary given after the name
};

// Blanks around "+" outside quotes go, so "a + b" is the one argument "a+b".
std::string JoinPluses(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '+') {
      while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
      out += c;
      while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// Splits a name at "+" outside quotes.
std::vector<std::string> SplitPluses(const std::string& name) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : name) {
    if (c == '"') quoted = !quoted;
    if (c == '+' && !quoted) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  // Empty parts go, so "a++b" and "+a+b" both give a and b, and a lone "+" gives no source.
  std::erase_if(parts, [](const std::string& p) { return p.empty(); });
  return parts;
}

bool IsModeSwitch(std::string_view word, char letter) {
  // Exactly two characters are required, so "/A:h" or a group such as "/AQ" is left to the general
  // switch parser.
  return word.size() == 2 && word[0] == Options().SwitchChar && UpperAscii(word[1]) == letter;
}

std::string CurrentDirectoryName() {
  const char drive = os::CurrentDrive();
  return std::string(1, drive) + ":" + os::CurrentDirectory(drive);
}

std::uint16_t KindBits(std::string_view name, bool target) {
  switch (os::KindOfName(name)) {
    case os::NameKind::Device: return target ? kModeTargetDevice : kModeSourceDevice;
    case os::NameKind::Pipe: return target ? kModeTargetPipe : kModeSourcePipe;
    case os::NameKind::File: return 0;
  }
  return 0;
}

// The verify setting comes back when the command ends, however it ends.
struct VerifyScope {
  bool saved = os::VerifyOn();
  ~VerifyScope() { os::SetVerify(saved); }
};

}  // namespace

int CmdCopy(int argc, char** argv) {
  // Names are matched against one view of each directory for the whole
  // command, so a directory it fills is not read again for every file.
  os::ListingScope listings;
  std::string args = JoinPluses(ArgumentText(argc, argv));
  if (ParseRanges(args, CopyRanges(), false) != 0) return 2;
  // The selection outlives a command, so it is reset before any /A: of this one is read.
  FileAttributes() = AttributeSelection{};

  CopyCommand c;
  Transfer& t = c.transfer;
  std::vector<Item> items;
  std::uint16_t globalMode = 0;
  std::size_t from = 0, start = 0, end = 0;
  for (bool firstArgument = true; NextArgument(args, from, "`\"", start, end); firstArgument = false) {
    const std::string word = args.substr(start, end - start);
    if (word.empty() || word[0] != Options().SwitchChar) {
      items.push_back(Item{word, 0});
      continue;
    }
    if (EqualNoCase(word.substr(1), "-Y")) {
      c.switches |= kCopyReplaceAsk;
      continue;
    }
    const bool ascii = IsModeSwitch(word, 'A'), binary = IsModeSwitch(word, 'B');
    // A mode after a name belongs to that name alone. Before the first name it falls through and
    // becomes the global mode, which serves the sources without one of their own.
    if ((ascii || binary) && !items.empty()) {
      items.back().mode = ascii ? kModeSourceAscii : kModeSourceBinary;
      continue;
    }
    const long bits = ParseSwitchWord(word, kLetters);
    if (bits < 0) return ShowUsage(kUsage);
    if (bits & kCopyAttributes) ParseAttributeSpec(std::string_view(word).substr(2));
    if ((firstArgument || items.empty()) && (bits & (kCopyAscii | kCopyBinary)))
      globalMode = (bits & kCopyBinary) ? kModeSourceBinary : kModeSourceAscii;
    // The mode letters are kept out of the switches, since from here on they live in globalMode
    // and the items.
    c.switches |= static_cast<std::uint32_t>(bits) & ~(kCopyAscii | kCopyBinary);
  }
  if (end == std::string::npos) return 2;
  if (items.empty()) return ShowUsage(kUsage);
  if (c.switches & kCopyPrompt) c.switches &= ~(kCopyQuiet | kCopyCountOnly);

  // The target.
  std::string target;
  if (items.size() >= 2) {
    // A copy, not a reference: pop_back destroys the element.
    const Item last = items.back();
    items.pop_back();
    target = last.name;
    // Items hold source bits only, so a mode given after the target is translated to its target
    // counterpart.
    if (last.mode) t.mode |= last.mode == kModeSourceAscii ? kModeTargetAscii : kModeTargetBinary;
    t.mode |= KindBits(target, true);
    if (t.mode & (kModeTargetDevice | kModeTargetPipe)) c.switches &= ~(kCopyReplaceAsk | kCopyUpdate);
  } else {
    // With /S the bare directory is passed on, as the engine appends "*.*" itself at each level.
    target = (c.switches & kCopySubdirs) ? CurrentDirectoryName() : AppendName(CurrentDirectoryName(), "*.*");
  }
  // Must be constructed before SetVerify, as it saves the setting found at that moment.
  VerifyScope verify;
  if (c.switches & kCopyVerify) os::SetVerify(true);
  if (c.switches & kCopyAttributeErrors) t.mode |= kModeAttributeErrors;
  const bool targetSpecial = t.mode & (kModeTargetDevice | kModeTargetPipe);
  if (!targetSpecial) {
    const std::optional<std::string> full = MakeFullPath(target, false);
    if (!full) return 2;
    target = *full;
    if (!(c.switches & kCopySubdirs)) {
      if (IsDirectory(target))
        target = AppendName(target, "*.*");
      else if (target.back() == '\\' || target.back() == '/')
        return ReportError(os::kErrorPathNotFound, target);
    }
  }
  // Without wildcards the engine switches to append after the first file, so that several files
  // found go into the one target.
  c.targetWildcards = (c.switches & kCopySubdirs) || HasWildcards(NamePart(target));

  // "+" joins sources into one target, in ASCII mode unless binary was chosen.
  std::vector<Item> sources;
  for (const Item& item : items) {
    const std::vector<std::string> parts = SplitPluses(item.name);
    if (parts.size() > 1 && !targetSpecial) {
      t.mode |= kModeAppend;
      if (globalMode == 0) globalMode = kModeSourceAscii;
    }
    // Each part inherits the mode of its item: in "a+b /B c" both a and b are read as binary.
    for (const std::string& part : parts) sources.push_back(Item{part, item.mode});
  }
  t.mode |= kModeFirstWrite;

  int stop = 0;
  for (std::size_t i = 0; i < sources.size() && stop == 0; ++i) {
    if (DrainCopies(c) == 3) {
      stop = 3;
      break;
    }
    std::string source = sources[i].name;
    // The source bits are rebuilt for each source, since the last one's kind and mode, and what
    // PlanCopy added, would otherwise carry over.
    t.mode &= ~(kModeSourceDevice | kModeSourcePipe | kModeSourceAscii | kModeSourceBinary);
    t.mode |= KindBits(source, false);
    t.mode |= sources[i].mode ? sources[i].mode : globalMode;
    if (!(t.mode & (kModeSourceDevice | kModeSourcePipe))) {
      const std::optional<std::string> full = MakeFullPath(source, false);
      if (!full) break;
      source = IsDirectory(*full) ? AppendName(*full, "*.*") : *full;
      if ((c.switches & kCopySubdirs) && TargetInsideSource(source, target)) {
        ReportError(kInfiniteCopyLoop, source);
        stop = 2;
        break;
      }
    }
    if (i == 0) c.firstArgument = source;
    if (CopyEngine(c, source, target) == 3 || t.diskFull) stop = 3;
  }
  if (stop == 0 && DrainCopies(c) == 3) stop = 3;
  // Not reached after a stop, so an incomplete concatenation is not committed over the target.
  if (stop == 0 && FinishTransfer(t) != 0) c.lastResult = 2;
  if (!(c.switches & kCopyQuiet)) {
    PrintCount(c.count, "copied");
    NewLine();
  }
  // Tested before stop, because a full disk also sets stop to 3 but has to return 2.
  if (t.diskFull) return 2;
  if (stop == 3) return 3;
  if (stop == 2) return 2;
  return c.count > 0 ? c.lastResult : 2;
}

}  // namespace kesh
