// SELECT: a directory full screen, entries marked with the keyboard, then a
// command run once per marked name ("( )") or once with all of them ("[ ]").
// Every name put on a command line is double-quoted (a "%" doubled) so that it
// stays one argument and can never start another command or a redirection;
// a name holding a double quote cannot be quoted and is refused.
#include <algorithm>
#include <string>
#include <vector>

#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "editor/editor.h"
#include "editor/keys.h"
#include "filecmds/directory_reader.h"
#include "os/console.h"
#include "os/errors.h"
#include "os/keyboard.h"
#include "text/command_text.h"
#include "text/display_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/A:-rhsda /DEHILZ /O:-deginrsu] ... (?) ...";
constexpr std::size_t kMaxCommand = 1023;

std::string QuotedName(std::string_view path, std::string_view name) {
  std::string out = "\"";
  for (const char c : std::string(path) + std::string(name)) {
    out += c;
    if (c == '%') out += '%';
  }
  return out + "\"";
}

struct Selection {
  std::vector<DirEntry> entries;
  std::string prefix, spec, suffix, path;
  char open = '(';
  std::size_t current = 0, first = 0;
  std::uint16_t marks = 0;
};

std::size_t Chars(const Selection& s) {
  std::size_t n = s.prefix.size() + s.suffix.size();
  if (s.open == '(') return n + s.path.size() + 13 + 2;
  for (const DirEntry& e : s.entries)
    if (e.selection) n += QuotedName(s.path, e.name).size() + 1;
  return n;
}

void Draw(const Selection& s) {
  const int rows = os::ScreenRows(), columns = os::ScreenColumns();
  const std::uint8_t normal = 7, bar = 0x70;
  const auto textRows = static_cast<std::size_t>(std::max(rows - 2, 1));
  std::uint64_t kb = 0;
  std::size_t marked = 0;
  for (const DirEntry& e : s.entries)
    if (e.selection) ++marked, kb += (e.size + 1023) / 1024;
  const std::size_t pages = (s.entries.size() + textRows - 1) / textRows;
  std::string row0 = Format("%4u     chars \xb3 Cursor keys select \xb3 +Mark  -Clear \xb3 ENTER to run \xb3",
                            static_cast<unsigned>(Chars(s)));
  os::WriteCells(0, 0, PadRight("", static_cast<std::size_t>(columns)), bar);
  os::WriteCells(0, 0, row0, bar, true);
  const std::string page =
      Format("Page %2u of %2u", static_cast<unsigned>(s.current / textRows + 1), static_cast<unsigned>(pages));
  os::WriteCells(0, std::max(0, columns - 1 - static_cast<int>(page.size())), page, bar);
  const std::string row1 = TerminalSafe(s.prefix + s.open + s.spec + (s.open == '(' ? ')' : ']') + s.suffix);
  const std::string markedText =
      Format("  Marked: %4u files %6LuK", static_cast<unsigned>(marked), static_cast<unsigned long>(kb));
  os::WriteCells(1, 0, PadRight(row1, static_cast<std::size_t>(columns)), normal);
  os::WriteCells(1, std::max(0, columns - static_cast<int>(markedText.size())), markedText, normal);
  for (std::size_t r = 0; r < textRows && static_cast<int>(r) + 2 < rows; ++r) {
    const std::size_t i = s.first + r;
    std::string line;
    if (i < s.entries.size()) {
      const DirEntry& e = s.entries[i];
      line = (e.selection ? std::string(kCutMark) : std::string(" ")) + PadRight(TerminalSafe(e.name), 30) +
             (e.IsDirectory() ? std::string(" <DIR>   ") : Format("%9Lu", static_cast<unsigned long>(e.size))) + " " +
             TerminalSafe(e.description);
    }
    line = std::string(FirstCharacters(line, static_cast<std::size_t>(columns)));
    os::WriteCells(static_cast<int>(r) + 2, 0, PadRight(line, static_cast<std::size_t>(columns)),
                   i == s.current ? bar : normal);
  }
  os::SetCursor(0, 0);
}

void Mark(Selection& s, std::size_t i) {
  if (s.entries[i].selection == 0) s.entries[i].selection = ++s.marks;
}

// The key loop: true to run, false for Esc.
bool ChooseEntries(Selection& s) {
  os::EnterRawMode();
  const std::size_t count = s.entries.size();
  for (;;) {
    const auto textRows = static_cast<std::size_t>(std::max(os::ScreenRows() - 2, 1));
    if (s.current < s.first) s.first = s.current;
    if (s.current >= s.first + textRows) s.first = s.current + 1 - textRows;
    Draw(s);
    int key = os::ReadEditorKey();
    if (key == os::kKeyInterrupted) BreakCheck();
    if (key < 0) {
      if (key == -1) return false;
      continue;
    }
    key = MapKey(key, keys::kAllInput) & ~keys::kNormalBit;
    bool ok = true;
    switch (key) {
      case keys::kUp:
        ok = s.current > 0;
        if (ok) --s.current;
        break;
      case keys::kDown:
        ok = s.current + 1 < count;
        if (ok) ++s.current;
        break;
      case keys::kPgUp: s.current -= std::min(s.current, textRows); break;
      case keys::kPgDn: s.current = std::min(count - 1, s.current + textRows); break;
      case keys::kHome: s.current = 0; break;
      case keys::kEnd: s.current = count - 1; break;
      case ' ':
      case '+':
        if (s.entries[s.current].selection)
          s.entries[s.current].selection = 0;
        else
          Mark(s, s.current);
        if (s.current + 1 < count) ++s.current;
        break;
      case '-':
        s.entries[s.current].selection = 0;
        if (s.current + 1 < count) ++s.current;
        break;
      case '*':
        for (std::size_t i = 0; i < count; ++i)
          if (!s.entries[i].IsDirectory()) Mark(s, i);
        break;
      case '/':
        for (DirEntry& e : s.entries) e.selection = 0;
        break;
      case keys::kEnter:
      case keys::kCtrlEnter:
        if (std::none_of(s.entries.begin(), s.entries.end(), [](const DirEntry& e) { return e.selection != 0; }))
          Mark(s, s.current);
        return true;
      case keys::kEsc: return false;
      default: ok = false;
    }
    if (!ok) ErrorBeep();
  }
}

int RunMarked(Selection& s) {
  std::vector<const DirEntry*> marked;
  for (const DirEntry& e : s.entries)
    if (e.selection) marked.push_back(&e);
  std::sort(marked.begin(), marked.end(), [](auto a, auto b) { return a->selection < b->selection; });
  for (const DirEntry* e : marked)
    if (e->name.find('"') != std::string::npos) return ReportError(os::kErrorInvalidName, e->name);
  if (Chars(s) > kMaxCommand) return ReportError(kCommandLineTooLong);
  int result = 0;
  if (s.open == '[') {
    std::string names;
    for (const DirEntry* e : marked) names += QuotedName(s.path, e->name) + " ";
    return ProcessLine(s.prefix + names + s.suffix, false);
  }
  for (const DirEntry* e : marked) {
    BreakCheck();
    result = ProcessLine(s.prefix + QuotedName(s.path, e->name) + s.suffix, false);
  }
  return result;
}

}  // namespace

int CmdSelect(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  RangeFilter ranges;
  if (ParseRanges(text, ranges, false) != 0) return 2;
  FileAttributes() = AttributeSelection{};
  SortKeys().clear();
  const std::size_t open = text.find_first_of("([");
  if (open == std::string::npos) return ShowUsage(kUsage);
  const char closeChar = text[open] == '(' ? ')' : ']';
  const std::size_t close = text.rfind(closeChar);
  if (close == std::string::npos || close < open) return ShowUsage(kUsage);
  std::string head = text.substr(0, open);
  // Leading switches: /O sort keys, the rest letters of "*DEHILZ".
  std::uint32_t switches = 0;
  std::size_t at = 0;
  while (at < head.size() && (head[at] == ' ' || head[at] == '/')) {
    if (head[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(head.find(' ', at), head.size());
    std::string word = head.substr(at, end - at);
    if (word.size() > 1 && (word[1] == 'o' || word[1] == 'O')) {
      ParseSortKeys(std::string_view(word).substr(2 + (word.size() > 2 && word[2] == ':')));
    } else if (ParseSwitches(word, "*DEHILZ", switches, false) != 0) {
      return ShowUsage(kUsage);
    }
    at = end;
  }
  Selection base;
  base.prefix = head.substr(at);
  base.open = text[open];
  base.spec = text.substr(open + 1, close - open - 1);
  base.suffix = text.substr(close + 1);
  int result = 0;
  for (int i = 0;; ++i) {
    std::string word = NthArg(base.spec, i);
    std::erase(word, '"');
    if (word.empty()) break;
    const std::optional<std::string> full = MakeFullPath(word, false);
    if (!full) return 2;
    Selection s = base;
    const std::size_t slash = word.find_last_of("\\/:");
    s.path = slash == std::string::npos ? std::string() : word.substr(0, slash + 1);
    DirectoryRequest request;
    request.spec = *full;
    if (os::IsDirectory(request.spec)) request.spec += "\\*.*", s.path = word + "\\";
    request.flags = kFindApplyRanges | kFindDirectories | kFindHidden | kFindSystem;
    if (switches & 1) request.flags |= kFindApplyAttributes;
    request.ranges = ranges;
    request.longNames = true;
    request.mode = ReadMode::WithDescriptions;
    request.hideDots = true;
    request.lowerCase = (switches & 0x20) != 0;
    request.upperCase = (switches & 0x04) != 0;
    DirectoryListing listing;
    if (ReadDirectory(request, listing) != 0) return 2;
    if (listing.entries.empty()) continue;
    s.entries = std::move(listing.entries);
    bool run = false;
    {
      os::EnterAlternateScreen();
      struct Back {
        ~Back() {
          os::LeaveRawMode();
          os::LeaveAlternateScreen();
        }
      } back;
      run = ChooseEntries(s);
    }
    if (run) result = RunMarked(s);
  }
  return result;
}

}  // namespace kesh
