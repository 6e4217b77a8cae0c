// The viewer's information box (I), the pipe's line or the file's details,
// and its help (F1).
#include <algorithm>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/format.h"
#include "expand/dates.h"
#include "filecmds/descriptions.h"
#include "os/console.h"
#include "os/directory.h"
#include "os/paths.h"
#include "screen/box_drawing.h"
#include "screen/list_view.h"
#include "text/display_text.h"
#include "text/path_parts.h"

namespace kesh {
namespace {

constexpr int kBoxTop = 2, kBoxLeft = 3, kBoxRight = 75;

// Looks up the text for one file in the descriptions of its directory. An unreadable list and a
// file without an entry both give an empty string, so the box then shows a bare label.
std::string Description(const std::string& name) {
  // The type needs its namespace here because this function has the same name and hides it.
  std::vector<kesh::Description> descriptions;
  if (ReadDescriptions(DirectoryPart(name), descriptions, kDescriptionRead) != 0) return {};
  const kesh::Description* found = FindDescription(descriptions, FileNamePart(name));
  return found ? found->text : std::string();
}

// The box's lines: the details of the file, then the closing line.
std::vector<std::string> FileDetails(const std::string& name, const os::DirectoryEntry& entry) {
  const char separator = Country().timeSeparator;
  // With both set, date and time share one string; without it only the date comes back, for the
  // layout that gives the time a row of its own.
  auto stamp = [&](std::int64_t seconds, bool both) {
    const os::DateTime when = os::LocalTime(seconds);
    const std::string date = FormatShortDate(when.month, when.day, when.year);
    return both ? Format("%-8s  %02u%c%02u", date, when.hour, separator, when.minute) : date;
  };
  auto time = [&](std::int64_t seconds) {
    const os::DateTime when = os::LocalTime(seconds);
    return Format("%02u%c%02u", when.hour, separator, when.minute);
  };
  const std::string description = Description(name);
  std::string text;
  // The first character of the name serves as the drive letter, 'C' when the name is empty. FAT
  // gets the short layout, without access and creation times.
  if (os::FileSystemName(name.empty() ? 'C' : name[0]) == "FAT")
    text = Format("File:  %s\nDesc:  %.60s\nSize:  %Ld bytes\nDate:  %s\nTime:  %s\n", name, description, entry.size,
                  stamp(entry.writeTime, false), time(entry.writeTime));
  else
    text = Format(
        "File:         %s\nDescription:  %.50s\nSize:         %Ld bytes\nLast Write:   %s\nLast Access:  %s\n"
        "Created:      %s\n",
        name, description, entry.size, stamp(entry.writeTime, true), stamp(entry.accessTime, true),
        stamp(entry.createTime, true));
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    // Both layouts end in a line feed, so find succeeds for each row. Without that last line feed
    // end would be npos, end + 1 would wrap to 0 and the loop would start over forever.
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.emplace_back();
  // This must stay the last line: Information() puts the cursor behind lines.back().
  lines.emplace_back("Press any key when ready...");
  return lines;
}

}  // namespace

// False, with nothing drawn, when the directory entry cannot be read; Covering() passes that on
// and Run() beeps. The box is not erased here: Covering() sets whole_, so the next redraw covers
// it.
bool ListView::Information() {
  std::vector<std::string> lines;
  if (isPipe_) {
    lines = {"LIST is displaying the output of a pipe.", "Press any key when ready..."};
  } else {
    os::DirectoryEntry entry;
    if (os::ReadEntry(name_, entry) != 0) return false;
    lines = FileDetails(name_, entry);
  }
  // One row for each line plus the two frame rows: the pipe's two lines stand on rows 3 and 4,
  // with the bottom edge on row 5.
  const int bottom = kBoxTop + static_cast<int>(lines.size()) + 1;
  DrawPopupFrame(kBoxTop, kBoxLeft, bottom, kBoxRight, "", statusColour_);
  // 75 - 3 - 3 = 69 cells. Text starts at column 5 and so ends at 73 at the latest, one blank
  // short of the right edge.
  const auto width = static_cast<std::size_t>(kBoxRight - kBoxLeft - 3);
  for (std::size_t i = 0; i < lines.size(); ++i)
    os::WriteCells(kBoxTop + 1 + static_cast<int>(i), kBoxLeft + 2,
                   std::string(FirstCharacters(TerminalSafe(lines[i]), width)), statusColour_);
  os::SetCursor(bottom - 1, kBoxLeft + 2 + static_cast<int>(lines.back().size()));
  ListWaitKey();
  return true;
}

// F1: LIST's help text (as HELP LIST shows it) over the cleared screen, until
// a key is pressed. Handle 1 is the screen meanwhile, also when it was
// redirected.
bool ListView::Help() {
  const int index = FindCommandByName("LIST");
  if (index < 0) return false;
  // Output still buffered has to leave before handle 1 is switched, or it would land on the
  // screen.
  FlushOutput();
  int saved = -1;
  if (os::OutputToScreen(saved) != 0) return false;
  const int rows = os::ScreenRows(), columns = os::ScreenColumns();
  for (int r = 0; r < rows; ++r) os::WriteCells(r, 0, std::string(static_cast<std::size_t>(columns), ' '), textColour_);
  os::SetCursor(0, 0);
  ShowCommandHelp(index);
  Print("\nPress any key when ready...");
  // Flushed before OutputBack(), or the help text would follow handle 1 back to where it was
  // redirected.
  FlushOutput();
  os::OutputBack(saved);
  ListWaitKey();
  return true;
}

}  // namespace kesh
