// ListDirectory: one directory's header, entries and summary, and with /S the
// walk through its subdirectories with their totals.
#include <string>

#include "core/breaks.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/dir_state.h"
#include "os/errors.h"
#include "os/paths.h"
#include "text/ascii.h"

namespace kesh::dir {
namespace {

std::string_view Plural(std::uint64_t n, std::string_view one, std::string_view many) { return n == 1 ? one : many; }

void PrintCounts(const Totals& t) {
  Print("%14Lu bytes in %Lu %s and %Lu %s", t.bytes, t.files, Plural(t.files, "file", "files"), t.dirs,
        Plural(t.dirs, "dir", "dirs"));
}

Totals Difference(const Totals& now, const Totals& before) {
  return {now.bytes - before.bytes, now.allocated - before.allocated, now.files - before.files, now.dirs - before.dirs};
}

// Whether the listing needs each entry's status, or names and kinds do.
bool NeedsStatus(const State& st) {
  if (!(st.flags & (kBare | kFullNames)) || (st.flags & kSummaryOnly)) return true;
  if (HasRanges(st.ranges)) return true;
  if (SortKeys().find_first_of("dtsz") != std::string::npos) return true;
  const AttributeSelection& sel = FileAttributes();
  return ((sel.required | sel.excluded) & os::kAttrReadOnly) != 0;
}

unsigned NeededFields(const State& st) {
  unsigned fields = os::kFieldAttributes;
  if (NeedsStatus(st)) fields |= os::kFieldStatus;
  // Only the one-column long-name layout shows the extended attributes' size.
  if (st.longNames() && st.columns == 1 && !(st.flags & (kBare | kFullNames | kSummaryOnly)))
    fields |= os::kFieldEaSize;
  return fields;
}

DirectoryRequest MakeRequest(const State& st, const std::string& spec) {
  DirectoryRequest r;
  r.flags = st.searchFlags | kFindApplyRanges;
  r.spec = spec;
  r.ranges = st.ranges;
  const bool descriptions = !DescriptionFilter().empty() || (st.columns == 1 && !(st.flags & kSummaryOnly));
  r.mode = descriptions ? ReadMode::WithDescriptions : ReadMode::Plain;
  r.longNames = (st.flags & kLongLayout) != 0;
  r.lowerCase = (st.flags & kLower) != 0;
  r.upperCase = (st.flags & kUpper) != 0;
  r.hideDots = (st.flags & kBare) || (st.display & kHideDots);
  r.shortNames = (st.flags & kFatLayout) != 0;
  r.stamp = st.stamp;
  r.recursing = (st.flags & kRecurse) != 0;
  if ((st.display & kTruncate) && st.toScreen) {
    const int room = st.screenWidth - 40 - ((st.display & kShowAttributes) ? 6 : 0);
    r.descriptionRoom = room > 1 ? static_cast<std::size_t>(room) : 1;
  }
  r.fields = NeededFields(st);
  return r;
}

// The file specification with its case rule, and the directory it names completed
// with "*.*" (and in the FAT layout a bare name given its extension wildcard).
void CompleteSpecification(const State& st, std::string& spec, std::string& subPattern) {
  if (st.flags & kUpper)
    spec = UpperCopy(spec);
  else if (!(st.flags & kLongLayout) || (st.flags & kLower))
    spec = LowerCopy(spec);
  if (IsDirectory(spec)) {
    spec = AppendName(spec, "*.*");
    subPattern = "*.*";
    return;
  }
  if (st.longNames() || spec.find(';') != std::string::npos) return;
  const std::string name = NamePart(spec);
  if (name.find('.') == std::string::npos) spec += ".*";
  if (!name.empty() && name[0] == '.') spec.insert(spec.size() - NamePart(spec).size(), "*");
}

void Allocate(const State& st, const DirEntry& e, Totals& t) {
  if (st.unitSize == 0) return;
  if (e.size > 0)
    t.allocated += (e.size + st.unitSize - 1) / st.unitSize * st.unitSize;
  else if ((st.flags & kLongLayout) && !e.IsDots())
    t.allocated += st.unitSize;
}

// Whether the listing of spec holds every subdirectory the walk needs, so the
// directory is read once: every name, every directory, nothing filtered out.
bool ListingHasSubdirectories(const State& st, const std::string& spec) {
  const std::string name = NamePart(spec);
  return (name == "*.*" || name == "*") && !(st.searchFlags & kFindApplyAttributes) && !HasRanges(st.ranges) &&
         DescriptionFilter().empty();
}

// The subdirectories to walk, in listing order (links to directories are
// listed, never walked: no loops). With listed, those of the listing already
// read; else the directory is read for them.
int Subdirectories(const State& st, const std::string& spec, const std::vector<std::string>* listed,
                   std::vector<std::string>& out) {
  if (listed) {
    out = *listed;
    return 0;
  }
  DirectoryRequest r;
  r.flags = static_cast<std::uint16_t>((st.searchFlags & (kFindHidden | kFindSystem)) | kFindOnlyDirectories |
                                       kFindDirectories);
  r.spec = PathPart(spec) + "*.*";
  r.longNames = (st.flags & kLongLayout) != 0;
  r.recursing = true;
  r.fields = os::kFieldAttributes | os::kFieldDirectoriesOnly;
  DirectoryListing subdirectories;
  if (ReadDirectory(r, subdirectories) != 0) return 2;
  for (DirEntry& e : subdirectories.entries)
    if (!e.link) out.push_back(std::move(e.name));
  return 0;
}

// Lists the subdirectories of spec's directory. 0, 2 or 3.
int Recurse(State& st, const std::string& spec, const std::string& subPattern, const std::vector<std::string>* listed,
            bool& anySubdirectory) {
  std::vector<std::string> names;
  if (Subdirectories(st, spec, listed, names) != 0) return 2;
  int result = 0;
  const std::uint16_t saved = st.flags;
  for (const std::string& sub : names) {
    BreakCheck();
    // What the kernel shows as files (/proc, /sys, /dev and their kind) is
    // listed but never walked.
    if (os::IsPseudoFileSystem(PathPart(spec) + sub)) continue;
    anySubdirectory = true;
    const std::string path = PathPart(spec) + sub + "\\" + subPattern;
    if (path.size() > kMaxPath) {
      // Too long for a path: reported, never cut into another name.
      ReportError(os::kErrorFilenameExceedRange, PathPart(spec) + sub);
      ++st.failures;
      result = 2;
      continue;
    }
    st.flags |= kInsideRecursion;
    const int r2 = ListDirectory(st, path, subPattern);
    st.flags = saved;
    if (r2 == 3) return 3;
  }
  return result;
}

}  // namespace

int ListDirectory(State& st, const std::string& fullSpec, const std::string& pattern) {
  std::string spec = fullSpec, subPattern = pattern;
  CompleteSpecification(st, spec, subPattern);
  const Totals before = st.running;
  Totals here;
  DirectoryListing listing;
  if (ReadDirectory(MakeRequest(st, spec), listing) != 0) return 2;
  if (listing.failed) ++st.failures;
  int result = listing.entries.empty() ? 2 : 0;
  if (!listing.entries.empty()) {
    if (!(st.flags & kNoHeader)) {
      if (st.flags & kInsideRecursion) NewLinePaged();
      Print(" Directory of  %s", Shown(st, spec));
      NewLinePaged();
      NewLinePaged();
    }
    if (!(st.flags & kSummaryOnly)) BuildColourTable(st);
    for (const DirEntry& e : listing.entries) {
      if (e.IsDirectory())
        ++here.dirs;
      else
        ++here.files;
      here.bytes += e.size;
      Allocate(st, e, here);
    }
    if (!(st.flags & kSummaryOnly)) WriteEntries(st, PathPart(spec), listing.entries, listing.longestName);
    st.colours.clear();
  }
  st.running.bytes += here.bytes;
  st.running.allocated += here.allocated;
  st.running.files += here.files;
  st.running.dirs += here.dirs;
  if (!(st.flags & kNoSummary) && (here.files + here.dirs > 0 || !(st.flags & kRecurse))) {
    PrintCounts(here);
    if (spec[0] != '\\' && here.files > 0 && st.unitSize > 0) Print("    %Lu bytes allocated", here.allocated);
    NewLinePaged();
  }
  const bool unreadable = listing.failed;
  std::vector<std::string> listed;
  const bool reuse = (st.flags & kRecurse) && ListingHasSubdirectories(st, spec);
  if (reuse)
    for (DirEntry& e : listing.entries)
      if (e.IsDirectory() && !e.IsDots() && !e.link) listed.push_back(std::move(e.name));
  listing = DirectoryListing{};
  // A directory that cannot be read has no subdirectories to walk either.
  if (!(st.flags & kRecurse) || unreadable) return result;

  bool anySubdirectory = false;
  if (Recurse(st, spec, subPattern, reuse ? &listed : nullptr, anySubdirectory) == 3) return 3;
  const Totals tree = Difference(st.running, before);
  if (!(st.flags & kNoSummary) && tree.files + tree.dirs > 0 && anySubdirectory) {
    NewLinePaged();
    Print("    Total for:  %s", Shown(st, PathPart(spec) + subPattern));
    NewLinePaged();
    PrintCounts(tree);
    if (st.unitSize > 0) Print("    %Lu bytes allocated", tree.allocated);
    NewLinePaged();
  }
  // Inside /S a directory is a success when anything of its tree was listed
  // and nothing of it failed.
  if (st.failures > 0) return 2;
  return tree.files + tree.dirs > 0 ? 0 : result;
}

}  // namespace kesh::dir
