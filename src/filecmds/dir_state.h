// DIR's state for one command: switches, the screen, totals and the drive's
// space, shared by the command's files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filecmds/directory_reader.h"

namespace kesh::dir {

enum ListingFlags : std::uint16_t {
  kUpper = 0x0001,        // /E
  kLower = 0x0002,        // /L
  kRecurse = 0x0004,      // /S
  kJustify = 0x0008,      // /J
  kSummaryOnly = 0x0010,  // /U
  kVertical = 0x0020,     // /V
  kNoHeader = 0x0040,     // /K
  kNoSummary = 0x0080,    // /M
  kBare = 0x0100,         // /B
  kLongLayout = 0x0200,   // /N, or a long-name drive
  kFatLayout = 0x0400,    // /Z
  kFullNames = 0x0800,    // /F, or /B with /S
  kNoColours = 0x1000,    // /D
  kInsideRecursion = 0x2000,
};

enum DisplayFlags : std::uint8_t {
  kHideDots = 0x01,        // /H
  kShowAttributes = 0x20,  // /T alone
  kTruncate = 0x40,        // /R
};

struct ColourPair {
  std::string pattern;
  int attribute = -1;
};

struct Totals {
  std::uint64_t bytes = 0, allocated = 0, files = 0, dirs = 0;
};

struct State {
  int columns = 1;
  std::uint16_t flags = 0;
  std::uint8_t display = 0;
  int stamp = 0;  // 0 last write, 1 last access, 2 creation
  int screenWidth = 80;
  bool toScreen = false;
  std::uint16_t searchFlags = kFindDirectories;
  RangeFilter ranges;
  Totals running;
  std::uint64_t unitSize = 0;  // allocation unit; 0 when unknown
  std::vector<ColourPair> colours;
  int failures = 0;  // directories of a /S walk that could not be listed (reported)
  bool longNames() const { return (flags & kLongLayout) && !(flags & kFatLayout); }
};

// Lists one full specification and, with /S, its subdirectories: 0, 2 or 3.
int ListDirectory(State& state, const std::string& spec, const std::string& subPattern);

// The colour table from the "colordir" variable or the ColorDir setting; a
// colour without background takes background (-1: the one at the cursor).
void BuildColourTable(State& state, int background = -1);
int EntryColour(const State& state, const DirEntry& entry);

// Writes the cells of one directory's entries in the layout the state asks for.
void WriteEntries(State& state, const std::string& directory, std::vector<DirEntry>& entries, std::size_t longestName);

// The size, date and time fields of the FAT layout: "%9lu" or " <DIR>   ",
// then "  " date " " time (blanks for no date).
std::string FatSizeAndStamp(const DirEntry& entry);

// Text of a name or description for the output: made terminal-safe on the screen.
std::string Shown(const State& state, std::string_view text);

}  // namespace kesh::dir
