// The variable function table and its dispatcher.
#include "text/ascii.h"
#include "expand/functions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"

namespace kesh {
namespace functions {
namespace {

// Reserved names have no function and answer as an unknown name.
constexpr Handler kReserved = nullptr;

// Every name in its fixed order.
constexpr std::array<Entry, 82> kFunctions = {{
    {"alias", Alias},
    {"altname", kReserved},
    {"ascii", Ascii},
    {"attrib", Attrib},
    {"cdrom", CdRom},
    {"char", Char},
    {"comma", Comma},
    {"date", Date},
    {"dec", Dec},
    {"descript", Descript},
    {"device", Device},
    {"diskfree", DiskFree},
    {"disktotal", DiskTotal},
    {"diskused", DiskUsed},
    {"dosmem", DosMem},
    {"ems", kReserved},
    {"eval", Eval},
    {"exec", Exec},
    {"ext", Ext},
    {"extended", kReserved},
    {"fileage", FileAge},
    {"fileclose", FileClose},
    {"filedate", FileDate},
    {"filename", FileName},
    {"fileopen", FileOpen},
    {"fileread", FileRead},
    {"files", Files},
    {"fileseek", FileSeek},
    {"fileseekl", FileSeekL},
    {"filesize", FileSize},
    {"filetime", FileTime},
    {"filewrite", FileWrite},
    {"filewriteb", FileWriteB},
    {"findclose", FindClose},
    {"findfirst", FindFirst},
    {"findnext", FindNext},
    {"format", FormatField},
    {"full", Full},
    {"getdir", kReserved},
    {"getfile", kReserved},
    {"if", If},
    {"inc", Inc},
    {"index", Index},
    {"iniread", kReserved},
    {"iniwrite", kReserved},
    {"instr", Instr},
    {"int", Int},
    {"label", Label},
    {"len", Len},
    {"line", Line},
    {"lines", Lines},
    {"lower", Lower},
    {"lpt", kReserved},
    {"makeage", MakeAge},
    {"makedate", MakeDate},
    {"maketime", MakeTime},
    {"master", kReserved},
    {"name", Name},
    {"numeric", Numeric},
    {"path", Path},
    {"random", Random},
    {"readscr", ReadScr},
    {"ready", Ready},
    {"remote", Remote},
    {"removable", Removable},
    {"repeat", Repeat},
    {"replace", kReserved},
    {"rexx", Rexx},
    {"search", Search},
    {"select", Select},
    {"substr", Substr},
    {"time", Time},
    {"timer", Timer},
    {"trim", Trim},
    {"truename", kReserved},
    {"unique", Unique},
    {"upper", Upper},
    {"word", Word},
    {"words", Words},
    {"xms", kReserved},
    {"exetype", ExeType},
    {"fstype", FsType},
}};
// Too few rows would still compile, leaving empty entries at the end of the array. Checking the
// last name catches that; too many rows are an error by themselves.
static_assert(!kFunctions.back().name.empty(), "every entry is filled in");

// The entries sorted by name, and where each first letter's run of them
// starts, so a call compares only the names with its own first letter.
constexpr std::array<Entry, kFunctions.size()> kByName = [] {
  // Sorting a copy leaves kFunctions in its fixed order. The sort is needed because that order is
  // not fully alphabetical: exetype and fstype stand at the end, away from the other names with
  // their letters.
  std::array<Entry, kFunctions.size()> sorted = kFunctions;
  std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return sorted;
}();
// Has one slot more than there are letters: slot 26 holds the number of entries, so the run of "z"
// has an end as well.
constexpr std::array<std::uint8_t, 27> kLetterStart = [] {
  std::array<std::uint8_t, 27> start{};
  std::size_t i = 0;
  // The index i only moves forward, and a letter without names gets the same start as the next
  // one. The four names in "a" fill 0 to 3, so "b" starts at 4 and, having no names, "c" starts at
  // 4 too.
  for (std::size_t letter = 0; letter <= 26; ++letter) {
    while (i < kByName.size() && static_cast<std::size_t>(kByName[i].name[0] - 'a') < letter) ++i;
    start[letter] = static_cast<std::uint8_t>(i);
  }
  return start;
}();
// The letter table depends on this: another first character would give a wrong distance from "a"
// and put the entry in the wrong run.
static_assert(std::all_of(kByName.begin(), kByName.end(),
                          [](const Entry& e) { return !e.name.empty() && e.name[0] >= 'a' && e.name[0] <= 'z'; }),
              "every name starts with a lower-case letter");

// Only a is folded to lower case. The table's name must be passed as b and be in lower case
// already.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != b[i]) return false;
  return true;
}

const Entry* FindFunction(std::string_view name) {
  if (name.empty()) return nullptr;
  // Characters below "a" wrap to large values, as "1" does to 208, so the single test against 26
  // rejects them as well as those above "z".
  const auto letter = static_cast<unsigned char>(LowerAscii(name[0]) - 'a');
  if (letter >= 26) return nullptr;
  for (std::size_t i = kLetterStart[letter]; i < kLetterStart[letter + 1]; ++i)
    if (SameName(name, kByName[i].name)) return &kByName[i];
  return nullptr;
}

}  // namespace

std::size_t FindArgumentComma(std::string_view text) {
  // Holds the quote character that is open, or 0. The other kind of quote is plain text inside it.
  // In "a,b",c with its double quotes the comma at 5 is found, not the one at 2; a quote left open
  // hides all later commas.
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '`' || c == '"') {
      quote = c;
    } else if (c == ',') {
      return i;
    }
  }
  return std::string_view::npos;
}

std::optional<std::int64_t> ScanNumber(std::string_view text, std::string_view format) {
  std::int64_t value = 0;
  // Passes a single place to store into, so format may contain only one storing conversion.
  if (Scan(text, format, &value) < 1) return std::nullopt;
  return value;
}

}  // namespace functions

int CallVariableFunction(std::string_view name, std::string_view arguments, std::string& result) {
  using namespace functions;
  const Entry* entry = FindFunction(name);
  // Unknown and reserved names take the same exit, so a caller cannot tell them apart.
  if (!entry || !entry->handler) return kInvalidFunction;
  // The call starts with an empty result, which lets handlers append to it or leave it alone to
  // answer with nothing. The argument is only a view, so the caller's text must last until the
  // handler returns.
  Call call{arguments, {}};
  const int error = entry->handler(call);
  // On this and the other error exits the caller's result keeps its old value; it is replaced only
  // after the length check.
  if (error) return error;
  // No result may outgrow the argument buffer it replaces.
  if (call.result.size() > kResultMax) return kCommandLineTooLong;
  result = std::move(call.result);
  return 0;
}

}  // namespace kesh
