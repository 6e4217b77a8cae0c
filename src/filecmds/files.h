// File selection and directory change shared by the commands: the wildcard
// matcher, attribute selection, range filters, FindFile over include lists,
// path utilities and ChangeDirectory.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/directory.h"

namespace kesh {

inline constexpr std::size_t kMaxPath = 259;

// Wildcard match of a file name against a pattern ("*", "?", "[a-z]" sets),
// without regard to case, with the rules for file names.
bool WildcardMatch(std::string_view pattern, std::string_view name);
// The same with the FAT-rules flag given (clear for descriptions): 0 when the
// name matches, otherwise the difference of the characters where matching stopped.
int WildcardMatch(std::string_view pattern, std::string_view name, bool fatRules);
// The same rules matching case exactly, as the host's file names do: the
// wildcards handed to a Linux program ("rm *.C" must not take "keep.c").
bool WildcardMatchExactCase(std::string_view pattern, std::string_view name);

// Attribute selection of the command running ("/A:"): an entry must have all
// required bits and none of the excluded ones.
struct AttributeSelection {
  std::uint8_t required = 0;
  std::uint8_t excluded = 0;
};
AttributeSelection& FileAttributes();
// The five-character attribute text "RHSAD", "_" for each bit not set.
std::string AttributeText(std::uint8_t attributes);
// Parses the text after "/A" (optional ":", letters RHSDAN_, "-" excludes).
// Returns the position of the first character that is not part of it.
std::size_t ParseAttributeSpec(std::string_view text);

// Date, time and size ranges (/[d...], /[t...], /[s...]); defaults pass all.
struct RangeFilter {
  std::uint16_t dateLowTime = 0, dateLowDate = 0, dateHighTime = 0xFFFF, dateHighDate = 0xFFFF;
  std::uint16_t dateStamp = 0;  // 0 last write, 1 last access, 2 creation
  std::uint16_t timeLow = 0, timeHigh = 0xFFFF;
  std::uint16_t timeStamp = 0;
  // Sizes are 64-bit: a file over 4 GB passes the default range.
  std::uint64_t sizeLow = 0, sizeHigh = UINT64_MAX;
};
// Finds, parses and removes the range arguments of text. 0, or 2 after a report.
int ParseRanges(std::string& text, RangeFilter& filter, bool leadingOnly);
bool PassesRanges(const os::DirectoryEntry& entry, const RangeFilter& filter);
// Whether a filter holds any range (else every entry passes, status unread).
bool HasRanges(const RangeFilter& filter);
// Packed date and time of a time stamp (years before 1980 or after 2107 clamp).
std::uint16_t PackedDate(std::int64_t seconds);
std::uint16_t PackedTime(std::int64_t seconds);

enum FindFlags : std::uint16_t {
  kFindHidden = 0x0002,
  kFindSystem = 0x0004,
  kFindKeepCase = 0x0008,
  kFindDirectories = 0x0010,
  kFindQuiet = 0x0100,
  kFindOnlyDirectories = 0x0200,
  kFindApplyAttributes = 0x0400,
  kFindApplyRanges = 0x0800,
  kFindPrivate = 0x1000,
  kFindNoName = 0x4000,
  kFindSkipDots = 0x8000,
};

struct FindContext {
  os::DirectoryEntry entry;  // the entry found last (not with kFindNoName)
  RangeFilter ranges;        // the filter in force (flag 0x0800)
  bool longNames = false;
  // What the search reads of each entry (os::EntryFields; the attribute bits
  // are always read, for hidden and system entries), and whether entries come
  // in name order (a caller that sorts them itself saves the work).
  unsigned fields = os::kFieldsAll;
  bool sorted = true;
  int lastError = 0;  // why the last element's directory could not be read (0: it could)
  // Search state.
  std::vector<os::DirectoryEntry> listing;
  std::size_t next = 0;
  std::string pathPart;  // path of the current element, as written
  std::string pattern;   // name part of the current element
  bool wildcards = false;
  bool prefiltered = false;  // the listing holds only names the pattern matched
};

// First (first = true) or next entry of spec; spec is consumed element by
// element when it holds an include list ("a*.c;b*.h"). With result, the full
// name (path as written plus the found name) is stored there. Returns false
// when the search is over (after reporting a find-first that found nothing,
// unless kFindQuiet).
bool FindFile(bool first, std::string& spec, std::uint16_t flags, FindContext& context, std::string* result);
// The entry the last successful FindFile call found, in place (with
// kFindNoName it is not copied into context.entry).
os::DirectoryEntry& FoundEntry(FindContext& context);

// Path utilities on shell names.
std::string PathPart(std::string_view name);  // up to the last "\", "/" or ":"
std::string NamePart(std::string_view name);
std::string ExtensionPart(std::string_view name);  // from the last ".", at most 4 characters
std::string AppendName(std::string_view path, std::string_view name);
bool HasWildcards(std::string_view name);
// Full name ("..." expanded, "." and ".." applied); nothing after a report
// (unless quiet).
std::optional<std::string> MakeFullPath(std::string_view name, bool quiet);
bool IsDirectory(std::string_view name);
// Removes the backslashes and slashes at the end of a full name, except the
// one of a root ("C:\").
void TrimTrailingSeparators(std::string& fullName);
// Runs action on each argument of text made a full name without trailing
// separators; the result is the last failure (2 for a name that could not be
// made full, after its report), or 0.
int ForEachFullName(std::string_view text, const std::function<int(const std::string&)>& action);
// 16 for a directory, 1 for a file, 0 when nothing of that name exists.
int FileExists(std::string_view name);
// True when the drive of name keeps long names (anything but FAT).
bool UsesLongNames(std::string_view name);

// The current directory of a drive ("" or 0: the current drive) as
// "D:\path"; nothing for a drive that does not exist (reported unless quiet,
// with the drive letter and a colon).
std::optional<std::string> CurrentDirectoryOf(char drive, bool quiet);

// Changes drive and directory (as CD with a drive, CDD). 0 or 2 after a report.
int ChangeDirectory(std::string_view path, bool changeDrive);
// remember: the old directory goes to the directory history and becomes
// the target of "CD -".
int ChangeDirectory(std::string_view path, bool changeDrive, bool remember);
// The directory that was current before the last remembered change ("" at start).
std::string& PreviousDirectory();

}  // namespace kesh
