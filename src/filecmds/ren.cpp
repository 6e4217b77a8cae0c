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

bool SameDrive(std::string_view a, std::string_view b) {
  return a.size() >= 2 && b.size() >= 2 && a[1] == ':' && b[1] == ':' && UpperAscii(a[0]) == UpperAscii(b[0]);
}

}  // namespace

int CmdRen(int argc, char** argv) {
  std::string args = ArgumentText(argc, argv);
  if (ParseRanges(args, RenRanges(), false) != 0) return 2;
  std::uint32_t sw = 0;
  if (ParseFileSwitches(args, kLetters, sw, false) != 0) return ShowUsage(kUsage);
  if (sw & kRenPrompt) sw &= ~(kRenQuiet | kRenCountOnly);
  std::vector<std::string> words = AllArgs(args);
  if (words.size() < 2) return ShowUsage(kUsage);
  std::string newName = words.back();
  words.pop_back();
  if (!newName.empty() && newName[0] == '.') {
    const std::optional<std::string> full = MakeFullPath(newName, false);
    if (!full) return 2;
    newName = *full;
  }

  std::uint16_t flags = kFindPrivate | kFindSkipDots | kFindApplyRanges;
  if (sw & kRenAttributes) flags |= kFindApplyAttributes | kFindHidden | kFindSystem;
  if ((sw & kRenDirectories) || !HasWildcards(NamePart(newName))) flags |= kFindDirectories;
  std::uint64_t count = 0;
  int result = 0;
  for (const std::string& word : words) {
    std::string spec = word, found;
    FindContext context;
    context.ranges = RenRanges();
    bool renamedHere = false;
    for (bool first = true; FindFile(first, spec, flags, context, &found); first = false) {
      std::string target = TargetName(newName, found);
      if (PathPart(target).empty()) target = PathPart(found) + target;
      const std::optional<std::string> fullOld = MakeFullPath(found, false);
      std::optional<std::string> fullNew = MakeFullPath(target, false);
      if (!fullOld || !fullNew) return 2;
      const bool isDirectory = context.entry.attributes & os::kAttrDirectory;
      if (!isDirectory && IsDirectory(*fullNew)) fullNew = AppendName(*fullNew, NamePart(*fullOld));
      if (!(sw & (kRenQuiet | kRenCountOnly))) {
        Print("%s -> %s", *fullOld, *fullNew);
        if (sw & kRenPrompt) {
          const int answer = AskFileQuestion("");
          if (answer == kEsc || answer < 0) break;
          if (answer == 'N') continue;
          if (answer == 'R') sw &= ~kRenPrompt;
        } else {
          NewLine();
        }
      }
      if (sw & kRenDryRun) continue;
      const int error =
          SameDrive(*fullOld, *fullNew) ? os::RenameEntry(*fullOld, *fullNew, false) : os::kErrorNotSameDevice;
      if (error) {
        const bool withNew =
            error == os::kErrorAccessDenied || error == os::kErrorNotSameDevice || error == os::kErrorPathNotFound;
        result = ReportError(error, withNew ? *fullNew : *fullOld);
        continue;
      }
      ++count;
      renamedHere = true;
      std::string described = *fullNew;
      UpdateDescriptions(*fullOld, described, kDescRead | kDescWrite);
    }
    if (!(sw & kRenDryRun) && renamedHere) {
      std::string any = found;
      UpdateDescriptions("", any, kDescPurge);
    }
  }
  if (!(sw & kRenQuiet)) {
    PrintCount(count, "renamed");
    NewLine();
  }
  return count > 0 ? result : 2;
}

}  // namespace kesh
