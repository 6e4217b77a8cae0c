// The COPY engine: each file one source specification finds, its target name,
// the selection switches and questions, and with /S the subdirectories.
#include <string>

#include "config/options.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/copy_command.h"
#include "os/directory.h"
#include "os/errors.h"
#include "os/file_ops.h"
#include "os/replace_file.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr int kEsc = 27;

std::uint16_t SearchFlags(std::uint32_t switches) {
  std::uint16_t flags = kFindPrivate | kFindApplyRanges;
  if (switches & kCopyAttributes) flags |= kFindApplyAttributes;
  if (switches & (kCopyAttributes | kCopyHidden)) flags |= kFindHidden | kFindSystem;
  return flags;
}

// /U, /R and /C against an existing target. False skips the file.
bool SelectedAgainstTarget(CopyCommand& c, const os::DirectoryEntry& source, const std::string& target) {
  const std::uint32_t sw = c.switches;
  c.switches &= ~kCopyConfirm;
  if (!(sw & (kCopyUpdate | kCopyReplaceAsk | kCopyChanged))) return true;
  os::DirectoryEntry existing;
  const bool exists = os::ReadEntry(target, existing) == 0 && !(existing.attributes & os::kAttrDirectory);
  if (!exists) return !(sw & kCopyChanged);
  if ((sw & (kCopyUpdate | kCopyChanged)) && source.writeTime <= existing.writeTime) return false;
  if ((sw & kCopyReplaceAsk) && (c.transfer.mode & kModeFirstWrite)) c.switches |= kCopyConfirm;
  return true;
}

// Shows the name line and asks when asked to. 'Y' to copy, 'N' to skip, kEsc to end.
int ShowAndAsk(CopyCommand& c, const std::string& source, const std::string& target, bool appending) {
  const bool ask = c.switches & (kCopyPrompt | kCopyConfirm);
  if ((c.switches & (kCopyQuiet | kCopyCountOnly)) && !ask) return 'Y';
  Print("%s =>%s %s", source, appending ? ">" : "", target);
  if (!ask) {
    NewLine();
    return 'Y';
  }
  const int answer = AskFileQuestion((c.switches & kCopyConfirm) ? " (Replace)" : "");
  if (answer == 'R') {
    c.switches &= ~(kCopyPrompt | kCopyReplaceAsk | kCopyConfirm);
    return 'Y';
  }
  return answer == 'Y' || answer == 'N' ? answer : kEsc;
}

void KeepDescription(CopyCommand& c, const std::string& source, const std::string& target) {
  if (c.transfer.mode & kModeSpecial) return;
  if (!Options().Descriptions || !c.descriptions.Has(source)) return;
  std::string name = target;
  UpdateDescriptions(source, name, kDescRead | kDescWrite);
}

// Plain files into a wildcard target with nothing to ask: the copies may run
// side by side. A description file is copied in its place in the order, as
// the descriptions carried for the files before it rewrite its target.
bool ParallelCase(const CopyCommand& c, std::string_view found) {
  return c.targetWildcards && !(c.switches & (kCopyPrompt | kCopyReplaceAsk | kCopyConfirm | kCopyDryRun)) &&
         (c.transfer.mode & kModeFirstWrite) &&
         !(c.transfer.mode & (kModeSpecial | kModeSourceAscii | kModeTargetAscii)) &&
         !EqualNoCase(NamePart(found), DescriptionFileName());
}

int CopyFound(CopyCommand& c, const std::string& found, const os::DirectoryEntry& entry,
              const std::string& targetSpec) {
  Transfer& t = c.transfer;
  const bool special = t.mode & (kModeTargetDevice | kModeTargetPipe);
  if ((c.switches & kCopyArchived) && !(entry.attributes & os::kAttrArchive) && !(t.mode & kModeSourceDevice)) return 0;
  std::string target = special ? targetSpec : (c.fixedTarget.empty() ? TargetName(targetSpec, found) : c.fixedTarget);
  // A file still in flight that this one reads or replaces is finished first.
  if (c.parallel && c.parallel->Touches(found, target) && DrainCopies(c) == 3) return 3;
  if (!SelectedAgainstTarget(c, entry, target)) return 0;
  const bool appendMode = t.mode & kModeAppend;
  const auto afterFile = [&] {
    if (!c.targetWildcards && !special) t.mode |= kModeAppend;
    if (t.mode & kModeAppend) {
      if (c.targetWildcards && c.fixedTarget.empty()) c.fixedTarget = target;
      t.mode &= ~kModeFirstWrite;
      c.targetWritten = true;
    }
  };
  if (EqualNoCase(found, target)) {
    if (c.targetWritten && !EqualNoCase(c.firstArgument, found)) {
      if (DrainCopies(c) == 3) return 3;
      ReportError(kContentsLost, found);
    }
    if (appendMode) {
      // A target that is also the first source keeps its contents; the others are appended.
      afterFile();
      return 0;
    }
  }
  if (ParallelCase(c, found) && (c.parallel || ParallelCopies::WorthStarting(++c.planned))) {
    if (!c.parallel) c.parallel = std::make_unique<ParallelCopies>();
    t.sourceAttributes = entry.attributes;
    t.sourceWithoutUserAttributes = entry.noUserAttributes;
    CopyPlan plan = PlanCopy(target, found, t);
    if (plan.refusal || plan.whole) return c.parallel->Add(c, found, target, std::move(plan));
  }
  if (DrainCopies(c) == 3) return 3;
  const int answer = ShowAndAsk(c, found, target, appendMode && c.targetWritten);
  if (answer == kEsc) return 3;
  if (answer == 'N') return 0;
  if (!(c.switches & kCopyDryRun)) {
    t.sourceAttributes = (t.mode & (kModeSourceDevice | kModeSourcePipe)) ? -1 : entry.attributes;
    t.sourceWithoutUserAttributes = t.sourceAttributes >= 0 && entry.noUserAttributes;
    const int result = CopyOneFile(target, found, t);
    if (result) c.lastResult = result;  // one failed file fails the command
    if (result == 3) return 3;
    if (result == 0) CountCopied(c, found, target);
  }
  afterFile();
  return 0;
}

int CopySubdirectories(CopyCommand& c, const std::string& source, const std::string& targetDirectory) {
  std::string spec = PathPart(source) + "*";
  const std::string pattern = NamePart(source);
  FindContext context;
  // Every subdirectory is taken, hidden or not: the files cost no call at all.
  context.fields = os::kFieldAttributes | os::kFieldDirectoriesOnly;
  std::string found;
  const std::uint16_t flags = kFindOnlyDirectories | kFindPrivate | kFindQuiet | kFindHidden | kFindSystem;
  for (bool first = true; FindFile(first, spec, flags, context, &found); first = false) {
    if (context.entry.link) continue;  // links to directories are not followed (no loops)
    const std::string name = NamePart(found);
    ++c.depth;
    const int result =
        CopyEngine(c, AppendName(AppendName(PathPart(source), name), pattern), AppendName(targetDirectory, name));
    --c.depth;
    if (result == 3) return 3;
  }
  return 0;
}

}  // namespace

void ShowCopyLine(CopyCommand& c, const std::string& source, const std::string& target) {
  ShowAndAsk(c, source, target, false);
}

void CountCopied(CopyCommand& c, const std::string& source, const std::string& target) {
  ++c.count;
  KeepDescription(c, source, target);
}

int DrainCopies(CopyCommand& c) { return c.parallel ? c.parallel->Drain(c) : 0; }

bool DescriptionCache::Has(std::string_view fullName) {
  const std::string directory = PathPart(fullName);
  if (!loaded_ || !EqualNoCase(directory, directory_)) {
    directory_ = directory;
    ReadDescriptions(directory_, list_);
    loaded_ = true;
  }
  return FindDescription(list_, NamePart(fullName)) != nullptr;
}

bool TargetInsideSource(std::string_view source, std::string_view target) {
  return StartsWithNoCase(target, PathPart(source));
}

int CopyEngine(CopyCommand& c, const std::string& source, std::string target) {
  Transfer& t = c.transfer;
  std::string targetDirectory;
  if (c.switches & kCopySubdirs) {
    targetDirectory = WithoutTrailingSeparators(target);
    if (!(c.switches & kCopyDryRun)) {
      os::MakeDirectory(targetDirectory);
      if (!IsDirectory(targetDirectory))
        return DrainCopies(c) == 3 ? 3 : ReportError(os::kErrorPathNotFound, targetDirectory);
    }
    target = AppendName(targetDirectory, "*.*");
  }
  // What a copy killed outright left in this directory goes first.
  if (!(t.mode & (kModeTargetDevice | kModeTargetPipe)) && !(c.switches & kCopyDryRun))
    os::RemoveStaleTemporaries(target);
  if (t.mode & (kModeSourceDevice | kModeSourcePipe)) {
    os::DirectoryEntry none;
    none.attributes = 0;
    return CopyFound(c, source, none, target);
  }
  std::string spec = source;
  FindContext context;
  context.ranges = CopyRanges();
  // Of each file the copy needs whether it is hidden or system (the copy reads
  // the rest from the open file); the status only for ranges, the time
  // switches and a read-only mask. The EA size is never shown.
  const bool needStatus =
      HasRanges(context.ranges) || (c.switches & (kCopyUpdate | kCopyChanged | kCopyAttributes)) != 0;
  context.fields = os::kFieldAttributes | (needStatus ? os::kFieldStatus : 0u);
  std::string found;
  const std::uint16_t flags = SearchFlags(c.switches) | ((c.switches & kCopySubdirs) ? kFindQuiet : 0);
  for (bool first = true;; first = false) {
    // What the search may report comes after the files before it.
    const bool mayReport = first ? !(flags & kFindQuiet) : !spec.empty();
    if (mayReport && DrainCopies(c) == 3) return 3;
    if (!FindFile(first, spec, flags, context, &found)) break;
    if (CopyFound(c, found, context.entry, target) == 3) return 3;
  }
  if (c.switches & kCopySubdirs) return CopySubdirectories(c, source, targetDirectory);
  return 0;
}

}  // namespace kesh
