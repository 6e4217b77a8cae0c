// SELECT's state for one file specification: the entries with their marks,
// the screen's position and colours, and the command the marks complete.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "filecmds/directory_reader.h"

namespace kesh {

struct Selection {
  std::vector<DirEntry> entries;  // colours already given (DirEntry::colour)
  std::string prefix, spec, suffix;
  std::string path;       // the file pattern's path part, put before every name
  std::string directory;  // the full directory of the entries (for L)
  char open = '(';
  bool shortLayout = false;  // the FAT layout: a FAT drive, or /Z
  std::size_t current = 0, first = 0;
  std::uint16_t marks = 0;
  std::size_t offset = 0;  // into the descriptions: 0 to 512, in steps of 8
  std::uint8_t normal = 7, bar = 0x70;
};

// A name as it goes on a command line: double-quoted, "%" doubled.
std::string QuotedName(std::string_view path, std::string_view name);
// The length of the command the marks would give ("chars").
std::size_t CommandChars(const Selection& s);
// The normal and highlight colours (SelectColors, SelectStatBarColors) and the
// ColorDir colour of each entry, unless noColours.
void SetColours(Selection& s, bool noColours);
// The key loop on the full screen: true to run the marked entries (at least
// one), false when Esc gave up. Ctrl+C unwinds.
bool ChooseEntries(Selection& s);

}  // namespace kesh
