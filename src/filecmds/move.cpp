// MOVE: renames files and directories where source and target share a file
// system, else copies each file whole and deletes the source only after its
// copy succeeded; shows the count and the bytes freed on the source's drive.
#include <string>
#include <vector>

#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/copy_command.h"
#include "os/directory.h"
#include "os/dir_cache.h"
#include "os/errors.h"
#include "os/file_ops.h"
#include "os/replace_file.h"
#include "os/file_transfer.h"
#include "os/files.h"
#include "os/paths.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/A:-rhsda /CDFHMNPQRSTUV] ?[... ?]";
// The index of a letter here is the number of the bit it sets, so this string and the enum below
// must change together: S stands at index 10, and 1 << 10 is 0x0400, kMoveSubdirs. The star at
// index 0 pairs with kMoveAttributes.
constexpr std::string_view kLetters = "*CDFHMNPQRSTUV";
enum : std::uint32_t {
  kMoveAttributes = 0x0001,
  kMoveChanged = 0x0002,
  kMoveDirectory = 0x0004,
  kMoveHidden = 0x0010,
  kMoveArchived = 0x0020,
  kMoveDryRun = 0x0040,
  kMovePrompt = 0x0080,
  kMoveQuiet = 0x0100,
  kMoveReplaceAsk = 0x0200,
  kMoveSubdirs = 0x0400,
  kMoveCountOnly = 0x0800,
  kMoveUpdate = 0x1000,
  kMoveVerify = 0x2000,
  // This flag and the next lie above the 14 letter bits and are set by the code itself: one asks
  // for a replace question, the other marks that the contents of a directory are being moved.
  kMoveConfirm = 0x4000,
  kMoveContents = 0x8000,
};
constexpr int kEsc = 27;

// State shared by all sources of one command and all levels of the recursion. lastResult keeps the
// latest failure while later files go on.
struct MoveCommand {
  std::uint32_t switches = 0;
  std::uint64_t count = 0;
  int lastResult = 0;
  bool diskFull = false;
  std::uint64_t freed = 0;  // the space the deleted sources of copies gave back
  DescriptionCache descriptions;
};

std::string CurrentDirectoryName() {
  const char drive = os::CurrentDrive();
  return std::string(1, drive) + ":" + os::CurrentDirectory(drive);
}

void Purge(const std::string& nameInDirectory) {
  std::string name = nameInDirectory;
  UpdateDescriptions("", name, kDescPurge);
}

// Has to run before Purge, because it still reads the description stored for the source.
void CarryDescription(MoveCommand& m, const std::string& source, const std::string& target) {
  if (!Options().Descriptions || !m.descriptions.Has(source)) return;
  std::string name = target;
  UpdateDescriptions(source, name, kDescRead | kDescWrite);
}

// /U, /R and /C against an existing target; false skips the file.
bool Selected(MoveCommand& m, const os::DirectoryEntry& source, const std::string& target) {
  // Cleared for each file, or a replace question due for one would be asked for the next as well.
  m.switches &= ~kMoveConfirm;
  if (!(m.switches & (kMoveUpdate | kMoveReplaceAsk | kMoveChanged))) return true;
  os::DirectoryEntry existing;
  const bool exists = os::ReadEntry(target, existing) == 0 && !(existing.attributes & os::kAttrDirectory);
  // With no file there yet, /C refuses the move, while /U and /R let it pass.
  if (!exists) return !(m.switches & kMoveChanged);
  // An equal time stamp is not newer: a source written at 100 is skipped against a target of 100,
  // and one written at 101 is moved. /R alone compares no times.
  if ((m.switches & (kMoveUpdate | kMoveChanged)) && source.writeTime <= existing.writeTime) return false;
  if (m.switches & kMoveReplaceAsk) m.switches |= kMoveConfirm;
  return true;
}

// Moves one file by copying it whole, then deleting the source.
int CopyAndDelete(MoveCommand& m, const std::string& source, const std::string& target, std::uint8_t attributes) {
  Transfer t;
  t.mode = kModeFirstWrite | kModeKeepReadOnly;
  if (m.switches & 0x0008) t.mode |= kModeAttributeErrors;
  t.sourceAttributes = attributes;
  const int result = CopyOneFile(target, source, t);
  if (t.diskFull) m.diskFull = true;
  if (result) return result;
  if (attributes & (os::kAttrReadOnly | os::kAttrHidden | os::kAttrSystem))
    os::WriteAttributes(source, attributes & os::kAttrArchive);
  std::uint64_t space = 0;
  if (int error = os::DeleteFile(source, &space))
    ReportError(error, source);
  else
    m.freed += space;
  return 0;
}

int MoveEngine(MoveCommand& m, const std::string& source, std::string target, int depth);

// Repeats the move one level down with the same file pattern: for source C:\a\*.txt, target
// directory D:\b and subdirectory x, MoveEngine gets C:\a\x\*.txt and D:\b\x.
int MoveSubdirectories(MoveCommand& m, const std::string& source, const std::string& targetDirectory, int depth) {
  std::string dirs = PathPart(source) + "*", found;
  FindContext sub;
  sub.fields = os::kFieldAttributes | os::kFieldDirectoriesOnly;  // every subdirectory, no call per file
  const std::uint16_t flags = kFindOnlyDirectories | kFindPrivate | kFindQuiet | kFindHidden | kFindSystem;
  std::vector<std::string> names;
  // The names are collected before any is moved, because MoveEngine removes emptied directories
  // and would change what this search is still going through. Links are left out, so the recursion
  // does not enter them.
  for (bool first = true; FindFile(first, dirs, flags, sub, &found); first = false)
    if (!sub.entry.link) names.push_back(NamePart(found));
  for (const std::string& name : names) {
    const std::uint32_t saved = m.switches;
    m.switches |= kMoveContents;
    const int r = MoveEngine(m, AppendName(AppendName(PathPart(source), name), NamePart(source)),
                             AppendName(targetDirectory, name), depth + 1);
    m.switches = saved;
    if (r) return r;
  }
  return 0;
}

// Turns the target into a pattern, moves the matching files one by one, then with /S descends and
// removes the emptied source directory. A failed file only sets m.lastResult and the loop goes on.
// A return of 3 ends the whole command; another nonzero value gives up the current source.
int MoveEngine(MoveCommand& m, const std::string& source, std::string target, int depth) {
  const bool dryRun = m.switches & kMoveDryRun;
  std::string targetDirectory;
  if (IsDirectory(target)) {
    targetDirectory = WithoutTrailingSeparators(target);
    target = AppendName(target, "*.*");
  } else if (m.switches & (kMoveSubdirs | kMoveDirectory)) {
    targetDirectory = WithoutTrailingSeparators(target);
    if (!dryRun) {
      // The result is not looked at, since the check on the next line settles whether the
      // directory is there, whoever made it.
      os::MakeDirectory(targetDirectory);
      if (!IsDirectory(targetDirectory)) return ReportError(os::kErrorPathNotFound, targetDirectory);
      if (m.switches & kMoveContents) {
        std::string name = targetDirectory;
        UpdateDescriptions(WithoutTrailingSeparators(PathPart(source)), name, kDescRead | kDescWrite);
      }
    }
    target = AppendName(targetDirectory, "*.*");
  }
  if (!dryRun) os::RemoveStaleTemporaries(target);
  std::uint16_t flags = kFindPrivate | kFindApplyRanges | (depth > 0 || (m.switches & kMoveSubdirs) ? kFindQuiet : 0);
  if (m.switches & kMoveAttributes) flags |= kFindApplyAttributes;
  if (m.switches & (kMoveAttributes | kMoveHidden)) flags |= kFindHidden | kFindSystem;
  // A target without wildcards can take one file only. Matches are counted before the filters
  // below, so a second match ends this source even if a filter would have skipped it.
  const bool fixedTarget = !HasWildcards(NamePart(target));
  FindContext context;
  context.ranges = CopyRanges();
  std::string spec = source, found;
  bool movedHere = false;
  int files = 0;
  const bool sameFileSystem = os::SameFileSystem(PathPart(source), PathPart(target));
  // A rename needs of each file only whether it is hidden or system; the
  // status is read for ranges, the time switches, a read-only mask, and the
  // copies across file systems.
  const bool needStatus = !sameFileSystem || HasRanges(context.ranges) ||
                          (m.switches & (kMoveAttributes | kMoveUpdate | kMoveChanged | kMoveReplaceAsk));
  context.fields = os::kFieldAttributes | (needStatus ? os::kFieldStatus : 0u);
  for (bool first = true; FindFile(first, spec, flags, context, &found); first = false) {
    if (fixedTarget && ++files > 1) return ReportError(kCantCreate, target);
    const os::DirectoryEntry entry = context.entry;
    if ((m.switches & kMoveArchived) && !(entry.attributes & os::kAttrArchive)) continue;
    const std::string to = TargetName(target, found);
    if (!Selected(m, entry, to)) continue;
    const os::TargetState state = os::InspectTarget(found, to);
    // Must come before any change: copying a file onto itself and then deleting the source would
    // lose it. sameFile catches the case where two different names lead to one file.
    if (EqualNoCase(found, to) || state.sameFile) return ReportError(kCopyToItself, found);
    const bool ask = m.switches & (kMovePrompt | kMoveConfirm);
    // A question needs the names in front of it, so they are shown even under /Q when /R asks.
    if (!(m.switches & (kMoveQuiet | kMoveCountOnly)) || ask) {
      Print("%s -> %s", found, to);
      if (ask) {
        const int answer = AskFileQuestion((m.switches & kMoveConfirm) ? " (Replace)" : "");
        if (answer == kEsc || answer < 0) return 3;
        if (answer == 'N') continue;
        // kMoveReplaceAsk goes too, otherwise Selected would set kMoveConfirm again for the next
        // existing target.
        if (answer == 'R') m.switches &= ~(kMovePrompt | kMoveReplaceAsk | kMoveConfirm);
      } else {
        NewLine();
      }
    }
    if (dryRun) continue;
    // One file system: a rename, which moves no data and cannot half-move.
    int result = os::kErrorNotSameDevice;
    // The rename below may replace its target, so a read-only one is refused here first.
    if (sameFileSystem && state.readOnly) {
      result = ReportError(os::kErrorAccessDenied, to);
    } else if (sameFileSystem) {
      result = os::RenameEntry(found, to, true);
      if (result != 0 && result != os::kErrorNotSameDevice) result = ReportError(result, found);
    }
    // Reached in two ways: result starts with this code when the file systems differ, and the
    // rename itself may answer it although the check above found them the same.
    if (result == os::kErrorNotSameDevice) result = CopyAndDelete(m, found, to, entry.attributes);
    if (result) m.lastResult = result;  // one failed file fails the command
    if (result == 3) return 3;
    if (result) continue;
    ++m.count;
    movedHere = true;
    CarryDescription(m, found, to);
  }
  // Waits until the loop is over, so that CarryDescription has read what it needs.
  if (!dryRun && (movedHere || (m.switches & kMoveSubdirs))) Purge(source);
  if (m.switches & kMoveSubdirs) {
    if (int r = MoveSubdirectories(
            m, source, targetDirectory.empty() ? WithoutTrailingSeparators(PathPart(target)) : targetDirectory, depth))
      return r;
    const std::string directory = WithoutTrailingSeparators(PathPart(source));
    // The recursion has already dealt with the levels below. A directory that still holds skipped
    // or failed files cannot be removed, and that is passed over without a report.
    if (!dryRun && !IsRootOrCurrent(directory) && os::RemoveDirectory(directory) == 0) Purge(directory);
  }
  return 0;
}

// Reads the verify setting when constructed and puts it back on every way out of CmdMove, so it
// must exist before /V switches verifying on.
struct VerifyScope {
  bool saved = os::VerifyOn();
  ~VerifyScope() { os::SetVerify(saved); }
};

}  // namespace

int CmdMove(int argc, char** argv) {
  // Names are matched against one view of each directory for the whole
  // command, so a directory it fills is not read again for every file.
  os::ListingScope listings;
  std::string args = ArgumentText(argc, argv);
  if (ParseRanges(args, CopyRanges(), false) != 0) return 2;
  MoveCommand m;
  if (ParseFileSwitches(args, kLetters, m.switches, false) != 0) return ShowUsage(kUsage);
  // /P wins over /Q and /T, as its question belongs to the line that shows the names.
  if (m.switches & kMovePrompt) m.switches &= ~(kMoveQuiet | kMoveCountOnly);
  std::vector<std::string> words;
  for (int i = 0;; ++i) {
    std::string arg = NthArg(args, i);
    if (arg.empty()) break;
    words.push_back(std::move(arg));
  }
  if (words.empty()) return ShowUsage(kUsage);
  std::string target;
  if (words.size() >= 2) {
    target = words.back();
    words.pop_back();
  } else {
    // A single word is the source, and the files go to the current directory. That exists already,
    // so /D has nothing to create.
    m.switches &= ~kMoveDirectory;
    target = (m.switches & kMoveSubdirs) ? CurrentDirectoryName() : AppendName(CurrentDirectoryName(), "*.*");
  }
  if (os::KindOfName(target) != os::NameKind::File) return ReportError(os::kErrorAccessDenied, target);
  const std::optional<std::string> fullTarget = MakeFullPath(target, false);
  if (!fullTarget) return 2;
  target = *fullTarget;
  const bool targetIsDirectory = IsDirectory(target);
  if (!targetIsDirectory) {
    // Only asks; MoveEngine creates the directory later. Without /D a missing target is accepted
    // just as a new name for a single source, not for several words or after a trailing separator.
    if (m.switches & kMoveDirectory) {
      if (AskYesNo(Format("Create \"%s\"", target), false) != 'Y') return 2;
    } else if (words.size() > 1 || target.back() == '\\' || target.back() == '/') {
      return ReportError(os::kErrorPathNotFound, target);
    }
  }
  VerifyScope verify;
  if (m.switches & kMoveVerify) os::SetVerify(true);

  int stop = 0;
  for (const std::string& word : words) {
    const std::optional<std::string> full = MakeFullPath(word, false);
    if (!full) {
      stop = 2;
      break;
    }
    std::string source = *full;
    std::uint32_t saved = m.switches;
    if (IsDirectory(source)) {
      const std::string from = WithoutTrailingSeparators(source);
      const bool sameParent = EqualNoCase(PathPart(from), PathPart(WithoutTrailingSeparators(target)));
      // Renaming C:\a\old to C:\a\new moves the whole tree in one step. The target is looked up
      // again here because an earlier word may have created it. If the rename fails, the contents
      // are moved instead.
      if (sameParent && !targetIsDirectory && !os::PathExists(target) && !(m.switches & kMoveDryRun) &&
          os::RenameEntry(from, WithoutTrailingSeparators(target), false) == 0) {
        std::string name = WithoutTrailingSeparators(target);
        UpdateDescriptions(from, name, kDescRead | kDescWrite | kDescPurge);
        ++m.count;
        continue;
      }
      source = AppendName(source, "*.*");
      m.switches |= kMoveContents;
    }
    // Moving C:\a\*.* into C:\a\b with /S would keep finding its own output, so this is refused
    // before a file of this source moves.
    if ((m.switches & kMoveSubdirs) && TargetInsideSource(source, target)) {
      ReportError(kInfiniteCopyLoop, source);
      stop = 2;
      break;
    }
    const int r = MoveEngine(m, source, target, 0);
    // Drops kMoveContents before the next word, and also brings back question switches that an R
    // answer cleared.
    m.switches = saved;
    if (r == 3 || m.diskFull) {
      stop = 3;
      break;
    }
    if (r) m.lastResult = r;
  }
  if (!(m.switches & kMoveQuiet)) {
    PrintCount(m.count, "moved");
    if (m.freed > 0) Print(" %14Lu bytes freed", m.freed);
    NewLine();
  }
  // Tested before stop, which is 3 by now, so that a full disk gives 2.
  if (m.diskFull) return 2;
  if (stop) return stop;
  return m.count > 0 ? m.lastResult : 2;
}

}  // namespace kesh
