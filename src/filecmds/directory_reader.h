// The sorted directory reader shared by the listing commands (DIR, FFIND,
// SELECT): ReadDirectory collects the matching entries of one directory into
// DirEntry records, with their descriptions when asked, filters them by
// description and sorts them by the sort keys.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filecmds/files.h"

namespace kesh {

struct DirEntry {
  std::uint8_t attributes = 0;
  // Packed time and date of the chosen stamp; on the 12-hour clock the hour
  // is 1 to 12 and timeMarker tells morning ('a') from afternoon ('p').
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint64_t size = 0;  // 0 for directories
  // The name listed: the long name in long-name mode, else the short name.
  std::string name;
  // In long-name mode, for the FAT layout (DIR /Z): the first 12 characters,
  // the 12th replaced by kCutMark when the name is longer.
  std::string shortName;
  char timeMarker = ' ';
  std::uint16_t selection = 0;  // SELECT's mark number, 0 when not selected
  int colour = -1;              // screen attribute, -1 for the default colour
  std::string description;
  std::uint64_t eaSize = 0;
  bool link = false;  // a symbolic link (to a directory: listed as one, never walked)

  bool IsDirectory() const { return (attributes & os::kAttrDirectory) != 0; }
  bool IsDots() const { return name == "." || name == ".."; }
};

// The mark at the end of a cut name or description: the glyph of code page
// 437's character 0x10, written as UTF-8 so that no control byte reaches the
// terminal.
inline constexpr std::string_view kCutMark = "\xE2\x96\xBA";

enum class ReadMode {
  Plain = 0,             // without descriptions
  WithDescriptions = 1,  // descriptions loaded (short names, /Z or a description filter)
  NamesOnly = 2,         // names, sizes and attributes only
};

struct DirectoryRequest {
  std::uint16_t flags = 0;  // FindFlags (kFindNoName and kFindQuiet are added)
  std::string spec;         // a full specification, possibly an include list
  RangeFilter ranges;
  ReadMode mode = ReadMode::Plain;
  bool longNames = false;   // long-name mode: names as on disk
  bool lowerCase = false;   // /L
  bool upperCase = false;   // /E
  bool hideDots = false;    // "." and ".." left out (bare listing or /H)
  bool shortNames = false;  // fill DirEntry::shortName (/Z)
  int stamp = 0;            // long-name mode: 0 last write, 1 last access, 2 creation
  bool recursing = false;   // inside /S: an empty directory is no error
  // Descriptions longer than this are cut with kCutMark as their last
  // character; 0 keeps them whole.
  std::size_t descriptionRoom = 0;
  // The fields the listing needs (os::EntryFields); attributes are always read.
  unsigned fields = os::kFieldsAll;
};

struct DirectoryListing {
  std::vector<DirEntry> entries;
  std::size_t longestName = 0;  // long-name mode: for column widths
  bool failed = false;          // the directory could not be read (reported)
};

// Reads, describes, filters and sorts the entries of one directory. Returns 0
// (the listing may be empty, after "file not found" was reported unless
// recursing) or 2 after reporting an error.
int ReadDirectory(const DirectoryRequest& request, DirectoryListing& out);

// Sort keys of the command running ("/O"): up to 14 characters of
// "-acdeginsurtz"; and the description filter ("/I"), a pattern of up to 127
// characters matched against descriptions.
inline constexpr std::size_t kMaxSortKeys = 14;
inline constexpr std::size_t kMaxDescriptionFilter = 127;
std::string& SortKeys();
std::string& DescriptionFilter();
// Reads sort keys at the start of text (after "/O" and an optional ":"), lower
// cased, into SortKeys; returns the number of characters used.
std::size_t ParseSortKeys(std::string_view text);
// Reads the description filter at the start of text (after "/I"): the text up
// to the next double quote when one opens it, else all of text; at most limit
// characters are kept. Returns the number of characters used.
std::size_t ParseDescriptionFilter(std::string_view text, std::size_t limit);

// Text comparison with numbers compared by value ("file2" before "file10",
// "a007" equal to "a7"); plain compares character by character. Both ignore
// case. Negative, zero or positive.
int NaturalCompare(std::string_view a, std::string_view b, bool plain);
// The order of two entries under keys (see SortKeys); in long-name mode the
// extension is the text from the last dot, else from the first.
int CompareEntries(const DirEntry& a, const DirEntry& b, std::string_view keys, bool longNames);
// Sorts entries by keys unless the first key is "u".
void SortEntries(std::vector<DirEntry>& entries, std::string_view keys, bool longNames);

// The text an entry's extension sorts by.
std::string_view SortExtension(std::string_view name, bool longNames);

}  // namespace kesh
