// DEL and ERASE: deletes the files each specification selects, with /S
// through the tree and /X removing the emptied directories; shows the count
// and the bytes freed.
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/descriptions.h"
#include "filecmds/transfer.h"
#include "os/directory.h"
#include "os/dir_cache.h"
#include "os/errors.h"
#include "os/file_ops.h"
#include "os/paths.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/A:-rhsda /FNPQSTXYZ] ?...";
// The position of a letter matches its mask in the enum: 'S' stands at index 5 and kDelSubdirs is
// 1 << 5 = 0x0020; 'D' at index 10 gives 0x0400. A letter added in the middle would shift the
// meaning of those after it.
constexpr std::string_view kLetters = "*FNPQSTXYZD";
enum : std::uint32_t {
  kDelAttributes = 0x0001,
  kDelDryRun = 0x0004,
  kDelPrompt = 0x0008,
  kDelQuiet = 0x0010,
  kDelSubdirs = 0x0020,
  kDelCountOnly = 0x0040,
  kDelRemoveDirs = 0x0080,
  kDelNoQuestion = 0x0100,
  kDelForce = 0x0200,
  kDelDirectoryOnly = 0x0400,
};
constexpr int kEsc = 27;

// One instance serves the whole command, across all specifications and directory levels, so the
// totals add up and a switch changed in one directory stays changed in the next.
struct DelCommand {
  std::uint32_t switches = 0;
  std::uint64_t count = 0;
  std::uint64_t freed = 0;
  int result = 0;
};

// Drops the description lines of entries that are gone from the directory part of the name; the
// last part plays no role. The copy is needed because UpdateDescriptions takes its text by
// non-const reference.
void Purge(const std::string& nameInDirectory) {
  std::string name = nameInDirectory;
  UpdateDescriptions("", name, kDescPurge);
}

// 0, 2 after a failure, 3 to stop.
int DeleteEngine(DelCommand& c, const std::string& spec, int depth) {
  std::uint16_t flags = kFindPrivate | kFindApplyRanges | (depth > 0 || (c.switches & kDelSubdirs) ? kFindQuiet : 0);
  if (c.switches & kDelAttributes) flags |= kFindApplyAttributes;
  if (c.switches & (kDelAttributes | kDelForce)) flags |= kFindHidden | kFindSystem;
  FindContext context;
  context.ranges = CopyRanges();
  // The status the deletion needs comes with the listing; the EA size is never shown.
  context.fields = os::kFieldStatus | os::kFieldAttributes;
  std::string search = spec, found, shellDirectory, hostDirectory;
  int result = 0;
  bool deletedHere = false;
  for (bool first = true; FindFile(first, search, flags, context, &found); first = false) {
    // Answering 'R' clears the prompt switch in the shared DelCommand: this file and the later
    // ones, in other directories too, go without a question. Esc ends the whole command through 3.
    if (c.switches & kDelPrompt) {
      Print("Delete ");
      const int answer = AskFileQuestion(found);
      if (answer == kEsc || answer < 0) return 3;
      if (answer == 'N') continue;
      if (answer == 'R') c.switches &= ~kDelPrompt;
    } else if (!(c.switches & (kDelQuiet | kDelCountOnly))) {
      Print("Deleting %s\n", found);
    }
    // Placed after the question and the name line, so a dry run still shows both but touches
    // nothing.
    if (c.switches & kDelDryRun) continue;
    std::uint64_t space = 0;
    // The directory's host name once per directory; the entry's name as on disk.
    if (const std::string directory = PathPart(found); directory != shellDirectory || hostDirectory.empty()) {
      shellDirectory = directory;
      // The test for an empty host name makes the first file resolve its directory even when the
      // path part is empty and so equals the initial shellDirectory.
      hostDirectory = os::HostPath(directory.empty() ? std::string_view(".") : std::string_view(directory));
    }
    int error = os::DeleteListedFile(hostDirectory, FoundEntry(context), &space);
    if (error && (c.switches & kDelForce)) {
      // With /Z a refused file gets its attributes cleared and a second try by name. Only the
      // outcome of that second deletion counts.
      os::WriteAttributes(found, 0);
      error = os::DeleteFile(found, &space);
    }
    if (error) {
      result = ReportError(error, found);
      continue;
    }
    ++c.count;
    c.freed += space;
    deletedHere = true;
  }
  // Once per directory, after the loop, not once per file. With /X it runs even if nothing was
  // deleted here: when no line remains the description file itself is deleted, and so cannot keep
  // the directory from being removed.
  if (!(c.switches & kDelDryRun) && (deletedHere || (c.switches & kDelRemoveDirs))) Purge(spec);
  if (c.switches & kDelSubdirs) {
    std::string dirs = PathPart(spec) + "*";
    FindContext sub;
    sub.fields = os::kFieldAttributes | os::kFieldDirectoriesOnly;  // every subdirectory, no call per file
    const std::uint16_t dirFlags = kFindOnlyDirectories | kFindPrivate | kFindQuiet | kFindHidden | kFindSystem;
    for (bool first = true; FindFile(first, dirs, dirFlags, sub, &found); first = false) {
      if (sub.entry.link) continue;  // a link to a directory is not followed
      // The same name pattern is carried down: for C:\a\*.txt the search is C:\a\*, and a found
      // C:\a\sub leads to C:\a\sub\*.txt.
      const int r = DeleteEngine(c, AppendName(found, NamePart(spec)), depth + 1);
      if (r == 3) return 3;
      if (r) result = r;
    }
  }
  // Comes after the recursion, so subdirectories are removed before their parent. It does not
  // depend on /S: /X alone removes the directory of the specification.
  if ((c.switches & kDelRemoveDirs) && !(c.switches & kDelDryRun)) {
    const std::string directory = WithoutTrailingSeparators(PathPart(spec));
    // The length test keeps out drive roots such as C:\, which has 3 characters.
    if (directory.size() > 3 && !IsRootOrCurrent(directory)) {
      if (int error = os::RemoveDirectory(directory)) return ReportError(error, directory);
      // The trailing separator is gone, so the directory part is now the parent: removing C:\a\sub
      // purges the descriptions in C:\a\.
      Purge(directory);
    }
  }
  return result;
}

// True for names that select by wildcards alone, such as *.* or *;?, and false for *.txt or an
// empty name.
bool OnlyWildcards(std::string_view name) {
  return !name.empty() && name.find_first_not_of("?*.;") == std::string_view::npos;
}

}  // namespace

int CmdDel(int argc, char** argv) {
  // Names are matched against one view of each directory for the whole
  // command, so a directory it fills is not read again for every file.
  os::ListingScope listings;
  std::string args = ArgumentText(argc, argv);
  if (ParseRanges(args, CopyRanges(), false) != 0) return 2;
  DelCommand c;
  if (ParseFileSwitches(args, kLetters, c.switches, false) != 0) return ShowUsage(kUsage);
  // Prompting wins over the switches that suppress the file names, and clearing /Q also brings
  // back the closing count.
  if (c.switches & kDelPrompt) c.switches &= ~(kDelQuiet | kDelCountOnly);
  bool any = false;
  for (int i = 0;; ++i) {
    const std::string arg = NthArg(args, i);
    if (arg.empty()) break;
    any = true;
    std::optional<std::string> full = MakeFullPath(arg, false);
    if (!full) return 2;
    std::string spec = *full;
    if (IsDirectory(spec)) {
      // A directory stands for everything in it: C:\a becomes C:\a\*.*, which then meets the
      // wildcard question below.
      spec = AppendName(spec, "*.*");
    } else if (c.switches & kDelDirectoryOnly) {
      c.result = ReportError(kNotADirectory, spec);
      continue;
    }
    if (!(c.switches & (kDelPrompt | kDelNoQuestion)) && OnlyWildcards(NamePart(spec))) {
      Print("%s : ", spec);
      // A refusal skips only this argument; the remaining ones are still handled.
      if (AskYesNo("Are you sure", false) != 'Y') continue;
    }
    const int r = DeleteEngine(c, spec, 0);
    if (r == 3) return 3;
    if (r) c.result = 2;
  }
  if (!any) return ShowUsage(kUsage);
  if (!(c.switches & kDelQuiet)) {
    PrintCount(c.count, "deleted");
    if (c.freed > 0) Print(" %14Lu bytes freed", c.freed);
    NewLine();
  }
  // Deleting nothing at all also gives 2, even when no error was reported.
  return c.result != 0 || c.count == 0 ? 2 : 0;
}

}  // namespace kesh
