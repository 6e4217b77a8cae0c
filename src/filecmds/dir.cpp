// DIR: switches, the file specifications of the command line, and for each
// one the volume line, the listing and the free space.
#include <string>
#include <vector>

#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "filecmds/dir_state.h"
#include "filecmds/volume_line.h"
#include "os/console.h"
#include "os/errors.h"
#include "os/volume.h"
#include "text/ascii.h"

namespace kesh {
namespace {

using namespace dir;

// Turns DIR's command line into listings. One State lives for the whole command: switch groups
// write into it, and each file specification is listed with what it holds at that moment.
// Arguments are taken from left to right, but the last name waits until every switch has been
// read. The sort keys, attribute selection, description filter and paging live outside State, so
// they are reset before parsing. Results are 0, 2 for a failure and 3 for a break, which ends the
// command at once.
constexpr std::string_view kUsage = "[/A:-rhsda /O:-deginrsu /T:acw /124BDEFHIJKLMNPRSTUVWZ] ?...";

enum class GroupResult { Ok, Usage };

// Reads one group of switch letters ("/w", "/a:h-s", "/o:-dn").
GroupResult ReadGroup(State& st, std::string_view group) {
  // Starts behind the switch character. Letters may be run together: "/2k" sets two columns and
  // then drops the header.
  for (std::size_t i = 1; i < group.size(); ++i) {
    const char c = UpperAscii(group[i]);
    switch (c) {
      case '1': st.columns = 1; break;
      case '2': st.columns = 2; break;
      case '4': st.columns = 4; break;
      case 'A':
        // The returned count moves i over the specification, so the loop goes on with the letter
        // behind it. When A ends the group, substr gets an empty view.
        i += ParseAttributeSpec(group.substr(i + 1));
        // Replaces the search flags as a whole. kFindApplyAttributes also makes a /S walk read
        // each directory a second time for its subdirectories, since the filtered listing may lack
        // some.
        st.searchFlags = kFindHidden | kFindSystem | kFindDirectories | kFindApplyAttributes;
        break;
      case 'B': st.flags |= kBare | kNoHeader | kNoSummary; break;
      case 'D': st.flags |= kNoColours; break;
      case 'E': st.flags |= kUpper; break;
      case 'F': st.flags |= kFullNames | kNoHeader | kNoSummary; break;
      case 'H': st.display |= kHideDots; break;
      case 'I': i += ParseDescriptionFilter(group.substr(i + 1), kMaxDescriptionFilter); break;
      case 'J': st.flags |= kJustify; break;
      case 'K': st.flags |= kNoHeader; break;
      case 'L': st.flags |= kLower; break;
      case 'M': st.flags |= kNoSummary; break;
      case 'N': st.flags |= kLongLayout; break;
      case 'O': i += ParseSortKeys(group.substr(i + 1)); break;
      case 'P': {
        // A ScreenRows setting of 0 means asking the console. 25 rows give pages of 24 lines.
        const int rows = Options().ScreenRows != 0 ? Options().ScreenRows : os::ScreenRows();
        SetPageLength(rows - 1);
        break;
      }
      case 'R': st.display |= kTruncate; break;
      case 'S': st.flags |= kRecurse; break;
      case 'T': {
        // A bare /T at the end of a group shows attributes instead of choosing a time stamp, and
        // forces one column.
        if (i + 1 >= group.size()) {
          st.display |= kShowAttributes;
          st.columns = 1;
          break;
        }
        std::size_t k = i + 1;
        if (group[k] == ':') ++k;
        // "/t:" with nothing behind the colon gives '\0' here and so ends in the usage text.
        const char which = k < group.size() ? UpperAscii(group[k]) : '\0';
        if (which == 'W')
          st.stamp = 0;
        else if (which == 'A')
          st.stamp = 1;
        else if (which == 'C')
          st.stamp = 2;
        else
          return GroupResult::Usage;
        // Ends the group, so letters behind the stamp letter are not read.
        i = group.size();
        break;
      }
      case 'U': st.flags |= kSummaryOnly; break;
      case 'V': st.flags |= kVertical; break;
      // A wide FAT cell takes 14 positions and its separator 2, so 80 columns give 5 cells.
      // FatCell uses the wide form only above 4 columns.
      case 'W': st.columns = st.screenWidth / 16; break;
      case 'Z': st.flags |= kFatLayout; break;
      default: ReportError(os::kErrorInvalidParameter, group.substr(i)); return GroupResult::Usage;
    }
  }
  return GroupResult::Ok;
}

// One file specification: header, listing, free space. 0, 2 or 3.
int ListSpecification(State& st, std::string_view spec) {
  const std::optional<std::string> full = MakeFullPath(spec, false);
  if (!full) return 2;
  // Bare names from several directories could not be told apart, so /S with /B writes full paths.
  if ((st.flags & kRecurse) && (st.flags & kBare)) st.flags |= kFullNames;
  if (!(st.flags & kNoHeader)) NewLinePaged();
  // Cleared for each specification, so a network path does not inherit the unit size of the drive
  // before it. Zero also suppresses the allocated and free space figures.
  st.unitSize = 0;
  std::uint64_t freeBytes = 0;
  // A path starting with two backslashes has no drive letter to ask for a volume line or disk
  // space.
  const bool network = full->size() >= 2 && (*full)[0] == '\\' && (*full)[1] == '\\';
  if (!network) {
    if (!(st.flags & kNoHeader)) {
      if (ShowVolumeLine(*full) != 0) return 2;
      NewLinePaged();
    }
    os::DiskSpace space;
    if (const int error = os::ReadDiskSpace(UpperAscii((*full)[0]), space))
      return ReportError(error, full->substr(0, 2));
    freeBytes = space.freeBytes;
    st.unitSize = space.unitSize;
  }
  // The name pattern that /S applies again in each subdirectory.
  const std::string subPattern = NamePart(*full);
  // A long-name drive gets the long-name layout for this specification only.
  const bool askedLong = (st.flags & kLongLayout) != 0;
  if (UsesLongNames(*full)) st.flags |= kLongLayout;
  // The running totals go on across specifications; this snapshot shows whether the present one
  // added anything.
  const Totals before = st.running;
  const int result = ListDirectory(st, *full, subPattern);
  // Inside /S empty directories are passed quietly; a tree without any match
  // is still reported, once.
  if (result == 2 && (st.flags & kRecurse) && st.failures == 0 &&
      st.running.files + st.running.dirs == before.files + before.dirs)
    ReportError(os::kErrorFileNotFound, *full);
  // Without this, a later name on a drive without long names would get the long layout too.
  if (!askedLong) st.flags &= static_cast<std::uint16_t>(~kLongLayout);
  if (result == 3) return 3;
  if (st.unitSize > 0 && !(st.flags & kNoSummary)) {
    Print("%14Lu bytes free", freeBytes);
    NewLinePaged();
  }
  return result;
}

struct Argument {
  std::string text;
  bool isSwitch;
};

std::vector<Argument> SplitArguments(std::string text) {
  std::vector<Argument> out;
  std::size_t from = 0, start = 0, end = 0;
  while (NextArgument(text, from, "`\"", start, end)) {
    std::string word = text.substr(start, end - start);
    // Decided before the word is moved into the list, since a moved-from string can no longer be
    // relied on.
    const bool isSwitch = !word.empty() && word[0] == Options().SwitchChar;
    out.push_back({std::move(word), isSwitch});
  }
  return out;
}

// Must run before any switch is read, because the groups fill these shared selections, which would
// otherwise keep values from an earlier DIR.
void ResetSelection(State& st) {
  FileAttributes() = AttributeSelection{};
  SortKeys().clear();
  DescriptionFilter().clear();
  ResetPaging();
  st.screenWidth = os::ScreenColumns();
  st.toScreen = os::IsConsole(os::kStdOut);
}

int RunDir(int argc, char** argv) {
  State st;
  ResetSelection(st);
  std::string text = argc > 1 && argv[1] ? argv[1] : "";
  if (ParseRanges(text, st.ranges, false) != 0) return 2;
  const std::vector<Argument> args = SplitArguments(text);
  std::string pending;
  bool named = false;
  int result = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].isSwitch) {
      if (ReadGroup(st, args[i].text) == GroupResult::Usage) return ShowUsage(kUsage);
      continue;
    }
    named = true;
    // A name that another name follows is listed at once, with the switches
    // read so far; the last one after all the switches.
    bool more = false;
    // In "dir a /w b /p", a is listed before /w is read, while b waits and gets both switches.
    for (std::size_t k = i + 1; k < args.size() && !more; ++k) more = !args[k].isSwitch;
    if (!more) {
      pending = args[i].text;
      continue;
    }
    const int r = ListSpecification(st, args[i].text);
    if (r == 3) return 3;
    // A later success does not clear an earlier failure.
    if (r != 0) result = r;
  }
  // Lists the waiting last name, or everything in the current directory when only switches were
  // given. Its own failure takes precedence over an earlier one.
  const int r = ListSpecification(st, named ? pending : std::string("*.*"));
  return r != 0 ? r : result;
}

}  // namespace

int CmdDir(int argc, char** argv) {
  try {
    return RunDir(argc, argv);
  } catch (const BreakUnwind&) {
    // ESC at a page prompt or a break: the command's result is 3 either way.
    TheShell().lastResult = TheShell().errorLevel = 3;
    throw;
  }
}

}  // namespace kesh
