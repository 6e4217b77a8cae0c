// FFIND's state for one command, shared by its walk over directories and its
// search inside files.
#pragma once
#include <cstdint>
#include <string>

#include "filecmds/files.h"
#include "filecmds/text_search.h"

namespace kesh::ffind {

enum Flags : std::uint16_t {
  kLineNumbers = 0x0004,  // /L
  kSubdirectories = 0x0008,
  kDriveList = 0x0010,  // /D
  kTextSearch = 0x0020,
  kEveryMatch = 0x0040,  // /V
  kOffsets = 0x0080,     // /X
  kHexadecimal = 0x0100,
  kCaseSensitive = 0x0200,  // /C
};

struct State {
  std::uint16_t flags = 0;
  bool bare = false;        // /B
  bool upper = false;       // /E
  bool noHeaders = false;   // /K
  bool noSummary = false;   // /M
  bool paging = false;      // /P
  bool attributes = false;  // /A: given
  bool toScreen = false;    // standard output is the screen
  std::string drives;       // /D letters
  std::string text;         // the search text
  RangeFilter ranges;
  TextSearch search;
  std::uint64_t files = 0;  // files listed
  std::uint64_t lines = 0;  // matching lines (or offsets)
};

// Searches one file's contents and writes what it finds; counts the file when
// it matched. 0, or 2 after reporting a read error.
int SearchFile(State& state, const std::string& name);

}  // namespace kesh::ffind
