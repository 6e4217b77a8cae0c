// FFIND: find files by name on drives and in directory trees, and find text
// or bytes inside them.
#include <string>

#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/directory_reader.h"
#include "filecmds/ffind.h"
#include "filecmds/paged_lines.h"
#include "os/console.h"
#include "os/errors.h"
#include "os/paths.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

using ffind::State;
// Turns the command text into one State, then walks the directories for each name given and writes
// the matching files or the text found in them. Ranges are cut out of the text first, then the
// leading switch groups are read, and what is left is the list of names. Each name is tied to a
// drive and a full path before the walk, which lists a directory's own matches before it goes down
// into its subdirectories. The State carries the switches down the walk and brings the counts back
// for the summary and the result.
constexpr std::size_t kMaxText = 127;
constexpr std::size_t kMaxDrives = 31;

// The text of a /T or /X: in double quotes (to the closing quote) or the rest
// of the switch group. pos moves past it.
std::string TakeSearchText(std::string_view args, std::size_t& pos) {
  std::string text;
  if (pos < args.size() && args[pos] == '"') {
    const std::size_t close = args.find('"', pos + 1);
    const std::size_t end = close == std::string_view::npos ? args.size() : close;
    text = std::string(args.substr(pos + 1, end - pos - 1));
    // Without a closing quote the text runs to the end of the arguments, so no names remain after
    // it.
    pos = close == std::string_view::npos ? end : close + 1;
  } else {
    while (pos < args.size() && !IsBlank(args[pos])) text += args[pos++];
  }
  // The cut comes after pos has passed the whole text, so the surplus is dropped and not read as
  // further switches.
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

// The letters of /D: "c-e" stands for every letter from C to E.
std::string TakeDrives(std::string_view args, std::size_t& pos) {
  std::string drives;
  while (pos < args.size() && drives.size() < kMaxDrives) {
    const char c = UpperAscii(args[pos]);
    // A dash counts as a range only after a letter already taken and before another one. For
    // "c-e", C is in the list when the dash is met, the loop adds D and E, and pos skips the dash
    // and the "e". A descending range such as "e-c" adds nothing beyond E.
    if (c == '-' && !drives.empty() && pos + 1 < args.size() && UpperAscii(args[pos + 1]) >= 'A' &&
        UpperAscii(args[pos + 1]) <= 'Z') {
      for (char d = static_cast<char>(drives.back() + 1); d <= UpperAscii(args[pos + 1]) && drives.size() < kMaxDrives;
           ++d)
        drives += d;
      pos += 2;
      continue;
    }
    // Whatever is no letter ends the list and stays for the caller, so in "/Dcd/S" the S is still
    // read as a switch.
    if (c < 'A' || c > 'Z') break;
    drives += c;
    ++pos;
  }
  return drives;
}

// Reads the leading switch groups. 0 with the rest of the text in rest, or
// the result of the usage line.
int ParseSwitchGroups(std::string_view args, State& st, std::string& rest) {
  const char switchChar = Options().SwitchChar;
  const std::string_view usage = UsageText("FFIND");
  std::size_t pos = 0;
  for (;;) {
    while (pos < args.size() && IsBlank(args[pos])) ++pos;
    if (pos >= args.size() || args[pos] != switchChar) break;
    ++pos;
    // Letters may share one group, as in "/SV", and a new switch character starts the next group
    // even without a blank between them.
    while (pos < args.size() && !IsBlank(args[pos]) && args[pos] != switchChar) {
      const std::size_t letterAt = pos;
      const char letter = UpperAscii(args[pos++]);
      // Reports the group from the offending letter up to the next blank. It uses letterAt because
      // pos may already have moved past a search text.
      const auto refuse = [&] {
        std::size_t end = letterAt;
        while (end < args.size() && !IsBlank(args[end])) ++end;
        ReportError(os::kErrorInvalidParameter, args.substr(letterAt, end - letterAt));
        return ShowUsage(usage);
      };
      switch (letter) {
        case 'A':
          st.attributes = true;
          pos += ParseAttributeSpec(args.substr(pos));
          break;
        case 'B': st.bare = true; break;
        case 'C': st.flags |= ffind::kCaseSensitive; break;
        case 'D':
          // A drive list implies the walk through subdirectories. The letters may be missing;
          // CmdFfind then puts in the current drive.
          st.flags |= ffind::kDriveList | ffind::kSubdirectories;
          st.drives = TakeDrives(args, pos);
          break;
        case 'E': st.upper = true; break;
        case 'K': st.noHeaders = true; break;
        case 'L': st.flags |= ffind::kLineNumbers; break;
        case 'M': st.noSummary = true; break;
        case 'O': pos += ParseSortKeys(args.substr(pos)); break;
        case 'P': st.paging = true; break;
        case 'S': st.flags |= ffind::kSubdirectories; break;
        case 'V': st.flags |= ffind::kEveryMatch; break;
        case 'T':
          st.text = TakeSearchText(args, pos);
          if (st.text.empty()) return refuse();
          st.flags |= ffind::kTextSearch;
          break;
        case 'X':
          // There are three forms: "/XT" takes a text, "/X" followed by other characters takes
          // hexadecimal digits, and "/X" alone only switches the output to offsets, for use with a
          // separate /T.
          st.flags |= ffind::kOffsets;
          if (pos < args.size() && UpperAscii(args[pos]) == 'T') {
            ++pos;
            st.text = TakeSearchText(args, pos);
            if (st.text.empty()) return refuse();
            st.flags |= ffind::kTextSearch;
          } else if (pos < args.size() && !IsBlank(args[pos]) && args[pos] != switchChar) {
            st.text = TakeSearchText(args, pos);
            if (st.text.empty()) return refuse();
            st.flags |= ffind::kTextSearch | ffind::kHexadecimal;
          }
          break;
        default: return refuse();
      }
    }
  }
  rest = std::string(args.substr(pos));
  return 0;
}

DirectoryRequest MakeRequest(const State& st, const std::string& spec, std::uint16_t flags) {
  DirectoryRequest r;
  r.flags = flags;
  r.spec = spec;
  r.ranges = st.ranges;
  r.mode = ReadMode::NamesOnly;
  r.longNames = UsesLongNames(spec);
  r.upperCase = st.upper;
  r.hideDots = true;
  // Set even without /S, so that a directory with no match is no error; the summary and the result
  // tell when nothing was found.
  r.recursing = true;
  // Names and attributes are all FFIND shows; the status is read only where
  // a range asks about times or sizes.
  r.fields = os::kFieldAttributes | (HasRanges(st.ranges) ? os::kFieldStatus : 0u);
  return r;
}

std::uint16_t SearchFlags(const State& st) {
  std::uint16_t flags = kFindApplyRanges;
  // The ranges are asked for here and not in the listing of subdirectories, so a directory outside
  // the ranges is still walked for files inside them.
  if (st.attributes)
    flags |= kFindHidden | kFindSystem | kFindDirectories | kFindApplyAttributes;
  else
    flags |= kFindDirectories;
  // A text search looks into files only.
  if (st.flags & ffind::kTextSearch) flags &= static_cast<std::uint16_t>(~kFindDirectories);
  // This comes last because both branches above ask for directories.
  return flags;
}

// One directory (path ends in a separator) and, with /S, its subdirectories.
int SearchDirectory(State& st, const std::string& path, const std::string& name) {
  // Checked once per directory, so a break can end a long walk between two listings.
  BreakCheck();
  DirectoryListing listing;
  int result = 0;
  // A failed listing is remembered in the result, but the walk still tries the subdirectories.
  if (ReadDirectory(MakeRequest(st, path + name, SearchFlags(st)), listing) != 0) result = 2;
  for (const DirEntry& e : listing.entries) {
    const std::string full = path + e.name;
    if (!(st.flags & ffind::kTextSearch)) {
      WritePagedLine(st.upper ? UpperCopy(full) : full, st.toScreen);
      ++st.files;
    } else if (ffind::SearchFile(st, full) != 0) {
      result = 2;
    }
  }
  if (!(st.flags & ffind::kSubdirectories)) return result;
  std::uint16_t dirFlags = kFindOnlyDirectories | kFindDirectories;
  if (st.attributes) dirFlags |= kFindHidden | kFindSystem;
  // Lists by "*.*" and not by the name searched: with "*.c", a directory called "src" must be
  // entered although it does not match.
  DirectoryRequest request = MakeRequest(st, path + "*.*", dirFlags);
  request.fields |= os::kFieldDirectoriesOnly;
  DirectoryListing subdirectories;
  if (ReadDirectory(request, subdirectories) != 0) return 2;
  for (const DirEntry& sub : subdirectories.entries) {
    // Links to directories are never walked (no loops); neither is what the
    // kernel shows as files (/proc, /sys, /dev and their kind).
    if (sub.link || sub.IsDots()) continue;
    const std::string directory = path + sub.name;
    // The 1 is for the separator. A path that would grow too long is reported and passed over, and
    // its siblings are still searched.
    if (directory.size() + 1 + name.size() > kMaxPath) {
      result = ReportError(os::kErrorFilenameExceedRange, directory);
      continue;
    }
    if (os::IsPseudoFileSystem(directory)) continue;
    if (SearchDirectory(st, directory + "\\", name) != 0) result = 2;
  }
  return result;
}

// Searches one file name on one drive (0: as the name says).
int SearchName(State& st, std::string name, char drive) {
  // The caller breaks off at an empty name, so name[0] below is always there.
  const bool hasDrive = name.size() >= 2 && name[1] == ':';
  if (!hasDrive) {
    const char d = drive ? drive : os::CurrentDrive();
    // With /Dd, "a.txt" becomes "D:\a.txt", so the search starts at the root of the drive. A name
    // that begins with a separator gets the drive alone.
    name = std::string{d, ':'} + ((name[0] == '\\' || name[0] == '/') ? "" : "\\") + name;
  }
  std::optional<std::string> full = MakeFullPath(name, false);
  // -2 is kept for a name that cannot be made a full path; it ends both loops in CmdFfind, while a
  // 2 from the walk lets them go on.
  if (!full) return -2;
  // A directory stands for everything in it, and a name without a dot matches any extension:
  // "readme" is searched as "readme.*".
  if (IsDirectory(*full)) {
    *full = AppendName(*full, "*.*");
  } else if (NamePart(*full).find('.') == std::string::npos) {
    *full += ".*";
  }
  std::string path = PathPart(*full);
  // SearchDirectory joins path and name directly, so the path must end in a separator.
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  return SearchDirectory(st, path, NamePart(*full));
}

}  // namespace

int CmdFfind(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  State st;
  // These settings live outside the State and would otherwise carry over from an earlier command.
  // They are cleared before the switches are read because /O fills the sort keys.
  SortKeys().clear();
  DescriptionFilter().clear();
  FileAttributes() = AttributeSelection{};
  // Ranges begin with the switch character too, so they must be gone before ParseSwitchGroups,
  // which would refuse the "[".
  if (ParseRanges(text, st.ranges, false) != 0) return 2;
  std::string rest;
  if (const int rc = ParseSwitchGroups(text, st, rest); rc != 0) return rc;
  if (NthArg(rest, 0).empty()) return ShowUsage(UsageText("FFIND"));
  // The search text is prepared once for the whole command, so a bad one is refused before any
  // directory is read.
  if (st.flags & ffind::kTextSearch) {
    std::uint16_t searchFlags = kSearchFresh;
    if (st.flags & ffind::kHexadecimal) searchFlags |= kSearchHex;
    if (st.flags & ffind::kCaseSensitive) searchFlags |= kSearchCaseSensitive;
    if (const int rc = st.search.Prepare(st.text, searchFlags); rc != 0) {
      ReportError(rc, st.text);
      return ShowUsage(UsageText("FFIND"));
    }
  }
  st.toScreen = os::IsConsole(os::kStdOut);
  ResetPaging();
  if (st.paging) SetPageLength(os::ScreenRows() - 1);
  if ((st.flags & ffind::kDriveList) && st.drives.empty()) st.drives = std::string(1, os::CurrentDrive());
  int result = 0;
  {
    // The inner block ends the buffering before the command returns, with the summary still inside
    // it.
    const BufferedOutput buffered;
    for (int i = 0; result != -2; ++i) {
      std::string name = NthArg(rest, i);
      // Quotes go first, so that the test for a drive sees the colon of "\"c:\\my file\"" at index
      // 1.
      std::erase(name, '"');
      if (name.empty()) break;
      // A name with its own drive is searched there alone.
      if (st.drives.empty() || (name.size() >= 2 && name[1] == ':')) {
        result = SearchName(st, name, 0);
        continue;
      }
      for (char drive : st.drives) {
        // A drive that does not exist is passed over without a message.
        if (!os::DriveExists(drive)) continue;
        if ((result = SearchName(st, name, drive)) == -2) break;
      }
    }
    if (!st.bare && !st.noSummary) {
      NewLinePaged();
      if (st.flags & ffind::kTextSearch) Print("  %Lu %s in", st.lines, st.lines == 1 ? "line" : "lines");
      Print("%6Lu %s", st.files, st.files == 1 ? "file" : "files");
      NewLinePaged();
    }
  }
  // The number of files decides the result: one match gives 0 even when some directory could not
  // be read.
  return st.files == 0 ? 2 : 0;
}

}  // namespace kesh
