// REN and RENAME: renames files and directories, with wildcard name mapping;
// a file renamed onto a directory moves into it under its own name.
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/descriptions.h"
#include "filecmds/transfer.h"
#include "os/errors.h"
#include "os/file_ops.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/A:-rhsda /NPQST] ?... ?";
// The letters stand in the order of the bits below: "*" gives 0x01, N 0x02, and so on to T with
// 0x20. A letter added or moved here needs its enum value changed to match.
constexpr std::string_view kLetters = "*NPQST";
enum : std::uint32_t {
  kRenAttributes = 0x01,
  kRenDryRun = 0x02,
  kRenPrompt = 0x04,
  kRenQuiet = 0x08,
  kRenDirectories = 0x10,
  kRenCountOnly = 0x20,
};
constexpr int kEsc = 27;

RangeFilter& RenRanges() {
  static RangeFilter filter;
  return filter;
}

// A path without a drive letter is on no drive at all, so two such paths also give false and
// RenameFound reports them as being on different devices.
bool SameDrive(std::string_view a, std::string_view b) {
  return a.size() >= 2 && b.size() >= 2 && a[1] == ':' && b[1] == ':' && UpperAscii(a[0]) == UpperAscii(b[0]);
}

// What a command is doing: its switches (P goes off after an R answer),
// how many it renamed and the last error's result.
struct Renaming {
  std::uint32_t switches = 0;
  std::uint64_t count = 0;
  int result = 0;
};
// Skipped covers a no, a dry run and a failed rename alike, so the search goes on after each.
// Fatal ends the whole command with 2, before the total is printed.
enum class Step { Renamed, Skipped, Stop, Fatal };

// One entry found: the names shown and the question asked as the switches
// say, then the rename and its descriptions.
Step RenameFound(const std::string& found, bool isDirectory, const std::string& newName, Renaming& r) {
  std::string target = TargetName(newName, found);
  // A new name without a path stays in the directory of the entry found, not in the current one.
  if (PathPart(target).empty()) target = PathPart(found) + target;
  const std::optional<std::string> fullOld = MakeFullPath(found, false);
  std::optional<std::string> fullNew = MakeFullPath(target, false);
  if (!fullOld || !fullNew) return Step::Fatal;
  // Only files move into an existing directory; a directory keeps the target as its own new name.
  if (!isDirectory && IsDirectory(*fullNew)) fullNew = AppendName(*fullNew, NamePart(*fullOld));
  if (!(r.switches & (kRenQuiet | kRenCountOnly))) {
    Print("%s -> %s", *fullOld, *fullNew);
    if (r.switches & kRenPrompt) {
      const int answer = AskFileQuestion("");
      if (answer == kEsc || answer < 0) return Step::Stop;
      if (answer == 'N') return Step::Skipped;
      if (answer == 'R') r.switches &= ~kRenPrompt;
    } else {
      NewLine();
    }
  }
  // Tested after the names are shown, so a dry run lists the same mapping but leaves the disk and
  // the count alone.
  if (r.switches & kRenDryRun) return Step::Skipped;
  const int error =
      SameDrive(*fullOld, *fullNew) ? os::RenameEntry(*fullOld, *fullNew, false) : os::kErrorNotSameDevice;
  if (error) {
    // These errors concern where the entry was to go, so the message names the target; the others
    // name the source.
    const bool withNew =
        error == os::kErrorAccessDenied || error == os::kErrorNotSameDevice || error == os::kErrorPathNotFound;
    r.result = ReportError(error, withNew ? *fullNew : *fullOld);
    return Step::Skipped;
  }
  ++r.count;
  std::string described = *fullNew;
  UpdateDescriptions(*fullOld, described, kDescRead | kDescWrite);
  return Step::Renamed;
}

}  // namespace

int CmdRen(int argc, char** argv) {
  std::string args = ArgumentText(argc, argv);
  if (ParseRanges(args, RenRanges(), false) != 0) return 2;
  std::uint32_t sw = 0;
  if (ParseFileSwitches(args, kLetters, sw, false) != 0) return ShowUsage(kUsage);
  // The question is asked inside the block that prints the names, which Q or T would skip.
  if (sw & kRenPrompt) sw &= ~(kRenQuiet | kRenCountOnly);
  std::vector<std::string> words = AllArgs(args);
  if (words.size() < 2) return ShowUsage(kUsage);
  std::string newName = words.back();
  words.pop_back();
  // Made a full path once, here, so that RenameFound finds a path in it and does not put the found
  // entry's directory in front.
  if (!newName.empty() && newName[0] == '.') {
    const std::optional<std::string> full = MakeFullPath(newName, false);
    if (!full) return 2;
    newName = *full;
  }

  std::uint16_t flags = kFindPrivate | kFindSkipDots | kFindApplyRanges;
  if (sw & kRenAttributes) flags |= kFindApplyAttributes | kFindHidden | kFindSystem;
  // A plain new name can be meant for a directory, so directories are found too; with wildcards,
  // as in "*.bak", they need S.
  if ((sw & kRenDirectories) || !HasWildcards(NamePart(newName))) flags |= kFindDirectories;
  Renaming r{sw};
  for (const std::string& word : words) {
    std::string spec = word, found;
    FindContext context;
    context.ranges = RenRanges();
    bool renamedHere = false;
    for (bool first = true; FindFile(first, spec, flags, context, &found); first = false) {
      const Step step = RenameFound(found, context.entry.attributes & os::kAttrDirectory, newName, r);
      if (step == Step::Fatal) return 2;
      if (step == Step::Stop) break;
      if (step == Step::Renamed) renamedHere = true;
    }
    if (!(r.switches & kRenDryRun) && renamedHere) {
      std::string any = found;
      UpdateDescriptions("", any, kDescPurge);
    }
  }
  // T hides the names but not this total; Q hides both.
  if (!(r.switches & kRenQuiet)) {
    PrintCount(r.count, "renamed");
    NewLine();
  }
  // Nothing renamed counts as failure, a dry run included. Otherwise the last error shows through
  // even when other entries were renamed.
  return r.count > 0 ? r.result : 2;
}

}  // namespace kesh
