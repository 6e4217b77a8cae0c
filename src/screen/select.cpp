// SELECT: a directory full screen, entries marked with the keyboard, then a
// command run once per marked name ("( )") or once with all of them ("[ ]").
// Every name put on a command line is double-quoted (a "%" doubled) so that it
// stays one argument and can never start another command or a redirection; a
// name that quotes cannot hold is refused (see Quotable).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/messages.h"
#include "core/scanner.h"
#include "core/shell.h"
#include "expand/expand.h"
#include "filecmds/directory_reader.h"
#include "os/console.h"
#include "os/errors.h"
#include "os/files.h"
#include "screen/select_view.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/A:-rhsda /DEHILZ /O:-deginrsu] ... (?) ...";
constexpr std::size_t kMaxCommand = 1023;
constexpr std::size_t kMaxFilterText = 511;
constexpr std::string_view kBlanks = " \t";

struct Switches {
  bool attributes = false;  // /A
  bool noColours = false;   // /D
  bool upper = false;       // /E
  bool hideDots = false;    // /H
  bool lower = false;       // /L
  bool fatLayout = false;   // /Z
};

// Reads the switches at the start of text and takes them out of it; 0, or the
// usage result for an unknown letter.
int ReadSwitches(std::string& text, Switches& sw) {
  const char switchChar = Options().SwitchChar;
  const std::string_view all = text;
  std::size_t pos = 0;
  for (;;) {
    pos = std::min(all.find_first_not_of(kBlanks, pos), all.size());
    if (pos >= all.size() || all[pos] != switchChar) break;
    ++pos;
    while (pos < all.size() && kBlanks.find(all[pos]) == std::string_view::npos && all[pos] != switchChar) {
      const std::size_t letterAt = pos;
      switch (UpperAscii(all[pos++])) {
        case 'A':
          sw.attributes = true;
          pos += ParseAttributeSpec(all.substr(pos));
          break;
        case 'D': sw.noColours = true; break;
        case 'E': sw.upper = true; break;
        case 'H': sw.hideDots = true; break;
        case 'L': sw.lower = true; break;
        case 'Z': sw.fatLayout = true; break;
        case 'O': pos += ParseSortKeys(all.substr(pos)); break;
        case 'I': {
          std::string_view rest = all.substr(pos);
          if (rest.empty() || rest[0] != '"') rest = rest.substr(0, rest.find_first_of(kBlanks));
          pos += ParseDescriptionFilter(rest, kMaxFilterText);
          break;
        }
        default: {
          const std::string_view word = all.substr(letterAt);
          ReportError(os::kErrorInvalidParameter, word.substr(0, word.find_first_of(kBlanks)));
          return ShowUsage(kUsage);
        }
      }
    }
  }
  text.erase(0, pos);
  return 0;
}

// The entries of one specification word; 0 with none (the reader reported
// it), 2 after an error.
int ReadEntries(const std::string& word, const Switches& sw, const RangeFilter& ranges, Selection& s) {
  const std::optional<std::string> full = MakeFullPath(word, false);
  if (!full) return 2;
  const std::size_t slash = word.find_last_of("\\/:");
  s.path = slash == std::string::npos ? std::string() : word.substr(0, slash + 1);
  DirectoryRequest request;
  request.spec = *full;
  if (os::IsDirectory(request.spec)) {
    request.spec = AppendName(request.spec, "*.*");
    s.path = AppendName(word, "");
  }
  s.directory = PathPart(request.spec);
  const bool longNames = UsesLongNames(request.spec);
  s.shortLayout = !longNames || sw.fatLayout;
  // Directories, hidden and system entries come with /A only.
  request.flags = kFindApplyRanges;
  if (sw.attributes) request.flags |= kFindDirectories | kFindHidden | kFindSystem | kFindApplyAttributes;
  request.ranges = ranges;
  request.longNames = longNames;
  request.shortNames = longNames && sw.fatLayout;
  request.mode = ReadMode::WithDescriptions;
  request.hideDots = sw.hideDots;
  request.lowerCase = sw.lower;
  request.upperCase = sw.upper;
  DirectoryListing listing;
  if (ReadDirectory(request, listing) != 0 || listing.failed) return 2;
  s.entries = std::move(listing.entries);
  return 0;
}

// Whether path and name keep their meaning inside double quotes: no double
// quote, no "%=" (it stands for the escape character, once the doubled "%"
// is expanded), and no escape character at the end, where it would hide the
// closing quote and open the rest of the line.
bool Quotable(std::string_view path, std::string_view name) {
  const std::string text = std::string(path) + std::string(name);
  return text.find('"') == std::string::npos && text.find("%=") == std::string::npos &&
         (text.empty() || text.back() != Options().EscapeChar);
}

int RunMarked(Selection& s) {
  std::vector<const DirEntry*> marked;
  for (const DirEntry& e : s.entries)
    if (e.selection) marked.push_back(&e);
  std::sort(marked.begin(), marked.end(), [](auto a, auto b) { return a->selection < b->selection; });
  for (const DirEntry* e : marked)
    if (!Quotable(s.path, e->name)) return ReportError(os::kErrorInvalidName, e->name);
  if (CommandChars(s) > kMaxCommand) return ReportError(kCommandLineTooLong);
  if (s.open == '[') {
    std::string names;
    for (const DirEntry* e : marked) names += QuotedName(s.path, e->name) + " ";
    return ProcessLine(s.prefix + names + s.suffix, false);
  }
  int result = 0;
  for (const DirEntry* e : marked) {
    BreakCheck();
    result = ProcessLine(s.prefix + QuotedName(s.path, e->name) + s.suffix, false);
    if (result == 3) break;  // cancelled: the rest does not run
  }
  return result;
}

// The key loop on the alternate screen, which is left however the loop ends.
bool ChooseOnFullScreen(Selection& s) {
  os::EnterAlternateScreen();
  struct Back {
    Back() = default;
    Back(const Back&) = delete;
    Back& operator=(const Back&) = delete;
    ~Back() {
      os::LeaveRawMode();
      os::LeaveAlternateScreen();
    }
  } back;
  return ChooseEntries(s);
}

int RunSelect(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  RangeFilter ranges;
  if (ParseRanges(text, ranges, false) != 0) return 2;
  FileAttributes() = AttributeSelection{};
  SortKeys().clear();
  DescriptionFilter().clear();
  Switches sw;
  if (const int rc = ReadSwitches(text, sw); rc != 0) return rc;
  const std::size_t open = text.find_first_of("([");
  if (open == std::string::npos) return ShowUsage(kUsage);
  const std::size_t close = MatchGroup(text, open);
  if (close == std::string::npos) return ShowUsage(kUsage);
  Selection base;
  base.prefix = text.substr(0, open);
  base.open = text[open];
  base.spec = text.substr(open + 1, close - open - 1);
  base.suffix = text.substr(close + 1);
  std::string words = base.spec;
  if (ExpandVariables(words, 0, kExpansionBufferMax) != 0) return 2;
  int result = 0;
  for (int i = 0;; ++i) {
    std::string word = NthArg(words, i);
    std::erase(word, '"');
    if (word.empty()) break;
    Selection s = base;
    if (ReadEntries(word, sw, ranges, s) != 0) return 2;
    if (s.entries.empty()) {
      result = 2;
      continue;
    }
    SetColours(s, sw.noColours);
    if (ChooseOnFullScreen(s)) result = RunMarked(s);
    if (result == 3) break;
  }
  return result;
}

}  // namespace

std::string QuotedName(std::string_view path, std::string_view name) {
  std::string out = "\"";
  for (const char c : std::string(path) + std::string(name)) {
    out += c;
    if (c == '%') out += '%';
  }
  return out + "\"";
}

std::size_t CommandChars(const Selection& s) {
  std::size_t n = s.prefix.size() + s.suffix.size();
  if (s.open == '(') return n + s.path.size() + 13 + 2;  // 2: the quotes
  for (const DirEntry& e : s.entries)
    if (e.selection) n += QuotedName(s.path, e.name).size() + 1;
  return n;
}

int CmdSelect(int argc, char** argv) {
  try {
    return RunSelect(argc, argv);
  } catch (const BreakUnwind&) {
    TheShell().lastResult = 3;  // the screen is gone; the unwinding goes on
    throw;
  }
}

}  // namespace kesh
