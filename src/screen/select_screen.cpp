// SELECT's screen and keys: the status rows, one row per entry in the FAT or
// the long-name layout with ColorDir colours, marking, the description offset,
// L (the entry in the LIST viewer) and F1 (SELECT's help).
#include <algorithm>
#include <string>

#include "config/colours.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "filecmds/dir_state.h"
#include "os/console.h"
#include "os/files.h"
#include "os/keyboard.h"
#include "screen/list_view.h"
#include "screen/select_view.h"
#include "syscmds/help_texts.h"
#include "text/display_text.h"

namespace kesh {
namespace {

// Draws SELECT's full-screen list and runs its key loop. ChooseEntries scrolls until the
// highlighted entry is visible, redraws the whole screen, then offers each key to the marking keys
// before the moving keys. All state lives in the Selection: the highlight, the first visible
// entry, the description offset and the marks, which are rising numbers that keep the order of
// marking. SetColours must run first, because drawing reads the colours it stores. The list must
// not be empty, since the highlighted entry is indexed unchecked.
constexpr std::size_t kFatNameWidth = 12;
constexpr std::size_t kMaxOffset = 512, kOffsetStep = 8;

// Two rows go to the status lines. The minimum of 1 keeps the page arithmetic from dividing by
// zero on a tiny screen.
std::size_t TextRows() { return static_cast<std::size_t>(std::max(os::ScreenRows() - 2, 1)); }

// Drops the first s.offset characters, then cuts what is left to fit. On 80 columns a rest up to
// 40 wide stays whole, and a longer one is cut at 39 to leave room for the mark. Below 41 columns
// the subtraction would wrap, so the text passes uncut and EntryLine trims the line.
std::string Description(const Selection& s, const DirEntry& e, std::size_t columns) {
  const std::string text = TerminalSafe(e.description);
  const std::string_view rest = std::string_view(text).substr(FirstCharacters(text, s.offset).size());
  if (columns < 41 || DisplayWidth(rest) <= columns - 40) return " " + std::string(rest);
  return " " + std::string(FirstCharacters(rest, columns - 41)) + std::string(kCutMark);
}

std::string EntryLine(const Selection& s, const DirEntry& e, std::size_t columns) {
  std::string line = e.selection ? std::string(kCutMark) : std::string(" ");
  if (s.shortLayout) {
    // A long-name drive's short field is already cut to 12 with the mark.
    const std::string name = TerminalSafe(e.shortName.empty() ? e.name : e.shortName);
    line += PadRight(FirstCharacters(name, kFatNameWidth), kFatNameWidth);
  } else {
    // 80 columns leave 45 for the name. The test keeps the unsigned subtraction from wrapping on a
    // narrow screen.
    const std::size_t width = columns > 36 ? columns - 35 : 1;
    line += PadRight(FirstCharacters(TerminalSafe(e.name), width), width);
  }
  line += dir::FatSizeAndStamp(e);
  if (s.shortLayout) line += Description(s, e, columns);
  return PadRight(FirstCharacters(line, columns), columns);
}

void DrawStatusRows(const Selection& s, int columns) {
  const auto width = static_cast<std::size_t>(columns);
  std::uint64_t kb = 0;
  unsigned marked = 0;
  for (const DirEntry& e : s.entries)
    if (e.selection) ++marked, kb += (e.size + 1023) / 1024;
  const std::size_t rows = TextRows();
  // Rounds up, so 50 entries on 23 rows make 3 pages.
  const std::size_t pages = (s.entries.size() + rows - 1) / rows;
  os::WriteCells(0, 0, std::string(width, ' '), s.bar);
  // The count is written over the first blanks of the text.
  os::WriteCells(0, 0, "     chars \xb3 Cursor keys select \xb3 +Mark  -Clear \xb3 ENTER to run \xb3", s.bar, true);
  os::WriteCells(0, 0, Format("%4u", static_cast<unsigned>(CommandChars(s))), s.bar);
  const std::string page =
      Format("Page %2u of %2u", static_cast<unsigned>(s.current / rows + 1), static_cast<unsigned>(pages));
  os::WriteCells(0, std::max(0, columns - 1 - static_cast<int>(page.size())), page, s.bar);
  // The Selection holds only the opening bracket, so the closing one is derived from it.
  const std::string command = TerminalSafe(s.prefix + s.open + s.spec + (s.open == '(' ? ')' : ']') + s.suffix);
  const std::string markedText = Format("  Marked: %4u files %6LuK", marked, static_cast<unsigned long>(kb));
  os::WriteCells(1, 0, PadRight(FirstCharacters(command, width), width), s.normal);
  // Written after the command, so it covers the right end of a long one.
  os::WriteCells(1, std::max(0, columns - static_cast<int>(markedText.size())), markedText, s.normal);
}

void Draw(const Selection& s) {
  const int rows = os::ScreenRows(), columns = os::ScreenColumns();
  const auto width = static_cast<std::size_t>(columns);
  DrawStatusRows(s, columns);
  for (int row = 2; row < rows; ++row) {
    const std::size_t i = s.first + static_cast<std::size_t>(row - 2);
    if (i >= s.entries.size()) {
      os::WriteCells(row, 0, std::string(width, ' '), s.normal);
      continue;
    }
    const DirEntry& e = s.entries[i];
    // The highlight wins over the entry's own colour, and a negative entry colour means the normal
    // one.
    const std::uint8_t colour = i == s.current ? s.bar : e.colour >= 0 ? static_cast<std::uint8_t>(e.colour) : s.normal;
    os::WriteCells(row, 0, EntryLine(s, e, width), colour);
  }
  os::SetCursor(0, 0);
}

void FillScreen(std::uint8_t colour) {
  const int rows = os::ScreenRows();
  const auto columns = static_cast<std::size_t>(os::ScreenColumns());
  for (int row = 0; row < rows; ++row) os::WriteCells(row, 0, std::string(columns, ' '), colour);
  os::SetCursor(0, 0);
}

// An entry already marked keeps its number, so pressing "*" after marking one file leaves that
// file first in the order RunMarked sorts by.
void Mark(Selection& s, std::size_t i) {
  if (s.entries[i].selection == 0) s.entries[i].selection = ++s.marks;
}

// The highlighted file in the viewer; false (a beep) for a directory or a
// file that cannot be opened.
bool ViewHighlighted(const Selection& s) {
  const DirEntry& e = s.entries[s.current];
  if (e.IsDirectory()) return false;
  const std::string name = s.directory + e.name;
  os::Handle raw = -1;
  if (OpenForViewing(name, raw) != 0) return false;
  const os::OwnedHandle file(raw);
  FillScreen(os::CurrentAttribute());  // the viewer takes its colour from the cleared screen
  // A new session for each view, so mode and search text do not carry over to the next file.
  ListSession session;
  ViewFile(session, file.Get(), name, false);
  return true;
}

// SELECT's help on the cleared screen, as "select /?" shows it, until a key.
bool ShowHelp(const Selection& s) {
  // With standard output redirected the help would not reach the screen, so the key beeps instead.
  if (!os::IsScreenHandle(os::kStdOut)) return false;
  FillScreen(s.normal);
  ShowHelpTopic("SELECT");  // the short text: HELP itself would open the book over SELECT
  Print("\nPress any key when ready...");
  FlushOutput();
  // Negative codes are no keypress and the wait goes on, except -1, which ends it. An interrupt
  // goes to BreakCheck, which may unwind out of the wait.
  for (int key = os::ReadEditorKey(); key < 0 && key != -1; key = os::ReadEditorKey())
    if (key == os::kKeyInterrupted) BreakCheck();
  return true;
}

// Marking keys; false beeps.
bool MarkKey(Selection& s, int key) {
  const std::size_t count = s.entries.size();
  switch (key) {
    case ' ':
    case '+':
      if (s.entries[s.current].selection)
        s.entries[s.current].selection = 0;
      else
        Mark(s, s.current);
      break;
    case '-': s.entries[s.current].selection = 0; break;
    case '*':
      for (std::size_t i = 0; i < count; ++i)
        if (!s.entries[i].IsDirectory()) Mark(s, i);
      return true;
    case '/':
      for (DirEntry& e : s.entries) e.selection = 0;
      return true;
    default: return false;
  }
  if (s.current + 1 < count) ++s.current;
  return true;
}

// Moving keys; false beeps.
bool MoveKey(Selection& s, int key) {
  const std::size_t count = s.entries.size(), rows = TextRows();
  switch (key) {
    case keys::kUp:
      if (s.current == 0) return false;
      --s.current;
      return true;
    case keys::kDown:
      if (s.current + 1 >= count) return false;
      ++s.current;
      return true;
    // Subtracting at most s.current stops the unsigned index from wrapping: from entry 5 with 23
    // rows it lands on 0.
    case keys::kPgUp: s.current -= std::min(s.current, rows); return true;
    // count - 1 relies on a non-empty list; RunSelect skips empty listings before the keys are
    // read.
    case keys::kPgDn: s.current = std::min(count - 1, s.current + rows); return true;
    case keys::kHome: s.current = 0; return true;
    case keys::kEnd: s.current = count - 1; return true;
    case keys::kLeft:
      if (s.offset == 0) return false;
      s.offset -= kOffsetStep;
      return true;
    case keys::kRight:
      if (s.offset >= kMaxOffset) return false;
      s.offset += kOffsetStep;
      return true;
    default: return false;
  }
}

}  // namespace

void SetColours(Selection& s, bool noColours) {
  const std::uint16_t fill = Options().SelectColors;
  // A zero option means no colour was set, so the screen's current attribute is used.
  s.normal = fill != 0 ? static_cast<std::uint8_t>(fill) : os::CurrentAttribute();
  s.bar = Options().SelectStatBarColors != 0 ? static_cast<std::uint8_t>(Options().SelectStatBarColors)
                                             : SwappedColours(s.normal);
  dir::State state;
  state.toScreen = true;
  if (noColours) state.flags |= dir::kNoColours;
  // The shift passes on the background half of the attribute: 0x1F gives 1.
  dir::BuildColourTable(state, s.normal >> 4);
  for (DirEntry& e : s.entries) e.colour = dir::EntryColour(state, e);
}

bool ChooseEntries(Selection& s) {
  os::EnterRawMode();
  for (;;) {
    // Read again on each pass, so a changed screen height is picked up before scrolling.
    const std::size_t rows = TextRows();
    if (s.current < s.first) s.first = s.current;
    // With 23 rows and the first entry at 0, moving to entry 23 makes entry 1 the first, which
    // puts the highlight on the bottom row.
    if (s.current >= s.first + rows) s.first = s.current + 1 - rows;
    Draw(s);
    int key = os::ReadEditorKey();
    if (key == os::kKeyInterrupted) BreakCheck();
    // Ends like Esc: false means RunSelect runs nothing for this listing.
    if (key == -1) return false;
    if (key < 0) continue;
    key = MapKey(key, keys::kAllInput) & ~keys::kNormalBit;
    bool ok = true;
    switch (key) {
      case keys::kEnter:
      case keys::kCtrlEnter:
        // With nothing marked the highlighted entry is marked, so a true result comes with at
        // least one mark.
        if (std::none_of(s.entries.begin(), s.entries.end(), [](const DirEntry& e) { return e.selection != 0; }))
          Mark(s, s.current);
        return true;
      case keys::kEsc: return false;
      case 'L':
      case 'l': ok = ViewHighlighted(s); break;
      case keys::kF1: ok = ShowHelp(s); break;
      // MoveKey sees only keys that MarkKey refused, and the beep comes when both refuse.
      default: ok = MarkKey(s, key) || MoveKey(s, key);
    }
    if (!ok) ErrorBeep();
  }
}

}  // namespace kesh
