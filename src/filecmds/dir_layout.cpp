// DIR's cells: the FAT layout (with /J, wide, two and four columns,
// descriptions wrapped or cut), the long-name layout, bare and full names, and
// the order of cells in columns.
#include <string>

#include "core/breaks.h"
#include "core/format.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "filecmds/dir_state.h"
#include "text/display_text.h"

namespace kesh::dir {
namespace {

constexpr std::size_t kDescriptionColumn = 39;
constexpr std::size_t kLowestBreak = 51;

std::string DateText(const DirEntry& e) {
  if (e.date == 0) return std::string(8, ' ');
  return FormatShortDate((e.date >> 5) & 0x0F, e.date & 0x1F, 1980 + (e.date >> 9));
}

unsigned Hour(const DirEntry& e) { return e.time >> 11; }
unsigned Minute(const DirEntry& e) { return (e.time >> 5) & 0x3F; }

std::string FatTime(const DirEntry& e) {
  if (e.date == 0) return std::string(6, ' ');
  const char sep = Country().timeSeparator;
  if (TwelveHourClock()) return Format("%2u%c%02u%c", Hour(e), sep, Minute(e), e.timeMarker);
  return Format(" %2u%c%02u", Hour(e), sep, Minute(e));
}

std::string LongTime(const DirEntry& e) {
  if (e.date == 0) return std::string(8, ' ');
  return Format("  %2u%c%02u%c", Hour(e), Country().timeSeparator, Minute(e), e.timeMarker);
}

// The size in four positions: kilobytes, megabytes or gigabytes, rounded up.
std::string QuarterSize(const DirEntry& e) {
  if (e.IsDirectory()) return "  <D>";
  static constexpr char kUnits[] = {'K', 'M', 'G', 'T', 'P', 'E'};
  std::uint64_t value = (e.size + 1023) / 1024;
  std::size_t unit = 0;
  while (value > 999 && unit + 1 < sizeof kUnits) {
    value = (value + 1023) / 1024;
    ++unit;
  }
  return Format("%4lu%c", value, kUnits[unit]);
}

// README.TXT as "README   TXT": the extension from the 10th column.
std::string Justified(const std::string& name) {
  if (name.empty() || name[0] == '.') return name;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return name;
  return PadRight(name.substr(0, dot) + ' ', 9) + name.substr(dot + 1);
}

class CellWriter {
 public:
  CellWriter(State& st, const std::string& directory, std::size_t longestName)
      : st_(st), directory_(directory), longest_(longestName) {}

  int columns = 1;

  void Write(const DirEntry& e) {
    if (st_.flags & kFullNames) {
      Out(-1, Shown(st_, directory_ + e.name));
      return;
    }
    if (st_.longNames())
      LongCell(e);
    else
      FatCell(e);
  }

 private:
  void Out(int colour, const std::string& text) {
    if (colour >= 0 && st_.toScreen && !(st_.flags & kNoColours))
      PrintColoured(colour, text);
    else
      PutString(text);
  }

  void FatCell(const DirEntry& e) {
    const std::string& raw = (st_.flags & kFatLayout) ? e.shortName : e.name;
    std::string name = Shown(st_, (st_.flags & kJustify) ? Justified(raw) : raw);
    if ((st_.flags & kBare) && columns <= 1) {
      Out(e.colour, name);
      return;
    }
    std::string line;
    if (columns > 4)
      line = e.IsDirectory() ? PadRight("[" + name + "]", 14) : PadRight(name, 14);
    else
      line = PadRight(name, 12);
    if (columns == 1 || columns == 2) {
      line += FatSizeAndStamp(e);
    }
    if (columns == 4) line += QuarterSize(e);
    if (columns == 1 && st_.screenWidth > 40) {
      if (st_.display & kShowAttributes) line += " " + AttributeText(e.attributes);
      line += " " + Shown(st_, e.description);
      if (!(st_.display & kTruncate)) line = Wrap(e, std::move(line));
    }
    Out(e.colour, line);
  }

  // Writes the leading screen lines of a line too long for the screen, each
  // broken at a blank after column 50 where there is one; returns the rest,
  // which continues behind the description column.
  std::string Wrap(const DirEntry& e, std::string line) {
    const auto width = static_cast<std::size_t>(st_.screenWidth);
    while (width > kLowestBreak + 1 && DisplayWidth(line) >= width) {
      std::size_t breakAt = 0;
      for (std::size_t col = width - 1; col >= kLowestBreak && breakAt == 0; --col) {
        const char c = line[FirstCharacters(line, col).size()];
        if (c == ' ' || c == '\t') breakAt = col;
      }
      if (breakAt == 0) {
        breakAt = width - 1;
        line.insert(FirstCharacters(line, breakAt).size(), 1, ' ');
      }
      const std::size_t cut = FirstCharacters(line, breakAt).size();
      Out(e.colour, line.substr(0, cut));
      NewLinePaged();
      line = std::string(kDescriptionColumn, ' ') + line.substr(cut + 1);
    }
    return line;
  }

  void LongCell(const DirEntry& e) {
    const std::string name = Shown(st_, e.name);
    if (st_.flags & kBare) {
      // Bare names alone: scripts read them back as names.
      LongPieces(e, name);
      return;
    }
    std::string line;
    if (columns == 1) {
      line = DateText(e) + LongTime(e);
      line += e.IsDirectory() ? std::string("        <DIR>  ") : Format("%15Lu", e.size);
      line += Format("%12Lu  ", e.eaSize);
      if (st_.display & kShowAttributes) line += " " + AttributeText(e.attributes) + "  ";
    }
    std::size_t width = 0;
    if (columns > 1)
      width = static_cast<std::size_t>(st_.screenWidth / columns - 4);
    else if (columns == 0)
      width = longest_;
    if (columns > 1 && e.IsDirectory())
      line += PadRight("[" + name + "]", width + 2);
    else
      line += PadRight(name, width + 2);
    LongPieces(e, line);
  }

  // On the screen a coloured line goes out in pieces of the screen's width,
  // each ended by a line end; an uncoloured one wraps by itself.
  void LongPieces(const DirEntry& e, const std::string& line) {
    const bool coloured = e.colour >= 0 && st_.toScreen && !(st_.flags & kNoColours);
    if (!st_.toScreen || !coloured) {
      Out(e.colour, line);
      if (st_.toScreen) {
        const std::size_t width = static_cast<std::size_t>(st_.screenWidth);
        for (std::size_t w = DisplayWidth(line); w > width; w -= width) PageLine();
      }
      return;
    }
    std::string_view rest = line;
    const auto width = static_cast<std::size_t>(st_.screenWidth);
    for (;;) {
      const std::string_view piece = FirstCharacters(rest, width);
      Out(e.colour, std::string(piece));
      rest.remove_prefix(piece.size());
      if (rest.empty()) return;
      NewLinePaged();
    }
  }

  State& st_;
  const std::string& directory_;
  std::size_t longest_;
};

// The column count for long names: fewer columns when the longest name does
// not fit, down to one name per line (0).
int LongNameColumns(const State& st, std::size_t longest, bool& vertical) {
  int columns = st.columns;
  if (!st.longNames() || columns <= 1 || (st.flags & (kFullNames | kBare))) return columns;
  const int need = static_cast<int>(longest) + 4;
  if (st.screenWidth / columns < need) {
    columns = st.screenWidth / need;
    if (columns <= 1) {
      columns = 0;
      vertical = false;
    }
  }
  return columns;
}

}  // namespace

void WriteEntries(State& st, const std::string& directory, std::vector<DirEntry>& entries, std::size_t longestName) {
  for (DirEntry& e : entries) e.colour = EntryColour(st, e);
  CellWriter writer(st, directory, longestName);
  bool vertical = (st.flags & kVertical) != 0;
  int columns = (st.flags & kFullNames) ? 1 : LongNameColumns(st, longestName, vertical);
  writer.columns = columns;
  const std::string separator = (st.longNames() || columns > 4) ? "  " : "   ";
  const std::size_t perRow = columns > 1 ? static_cast<std::size_t>(columns) : 1;
  const std::size_t n = entries.size();
  std::size_t shown = 0;
  while (shown < n) {
    // A page: with /V filled column by column; otherwise the rest in order.
    std::size_t pageCount = n - shown;
    if (vertical && perRow > 1 && PageLinesLeft() > 0)
      pageCount = std::min(pageCount, static_cast<std::size_t>(PageLinesLeft()) * perRow);
    const std::size_t rows = (pageCount + perRow - 1) / perRow;
    const std::size_t lastRow = pageCount % perRow;  // entries in a short last row, 0 when full
    for (std::size_t r = 0; r < rows; ++r) {
      const std::size_t cells = (r + 1 == rows && lastRow != 0) ? lastRow : perRow;
      for (std::size_t c = 0; c < cells; ++c) {
        std::size_t index = r * perRow + c;
        if (vertical && perRow > 1) {
          index = c * rows + r;
          if (lastRow != 0 && c > lastRow) index -= c - lastRow;
        }
        BreakCheck();  // Ctrl+C ends a long listing at once
        writer.Write(entries[shown + index]);
        if (perRow == 1 || c + 1 == perRow)
          NewLinePaged();
        else
          PutString(separator);
      }
    }
    // A short last row still ends its line.
    if (perRow > 1 && lastRow != 0) NewLinePaged();
    shown += pageCount;
  }
}

std::string FatSizeAndStamp(const DirEntry& e) {
  const std::string size = e.IsDirectory() ? std::string(" <DIR>   ") : Format("%9lu", e.size);
  return size + "  " + DateText(e) + " " + FatTime(e);
}

std::string Shown(const State& state, std::string_view text) {
  return state.toScreen ? TerminalSafe(text) : std::string(text);
}

}  // namespace kesh::dir
