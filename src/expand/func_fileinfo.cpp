// Variable functions on file information: @attrib, @descript, @device,
// @fileage, @filedate, @filetime, @filesize, @files and the search of
// @findfirst, @findnext and @findclose.
#include "core/forked_state.h"
#include "core/commands.h"
#include "core/format.h"
#include "expand/dates.h"
#include "expand/functions.h"
#include "filecmds/descriptions.h"
#include "filecmds/files.h"
#include "os/country.h"
#include "os/directory.h"
#include "os/files.h"
#include "text/ascii.h"
#include "text/path_parts.h"

namespace kesh::functions {
namespace {

constexpr std::uint16_t kMatchAll = kFindQuiet | kFindHidden | kFindSystem | kFindDirectories;
constexpr std::uint8_t kAttributeMask =
    os::kAttrReadOnly | os::kAttrHidden | os::kAttrSystem | os::kAttrDirectory | os::kAttrArchive;

// The entry of the first match of name, hidden, system and directories included.
std::optional<os::DirectoryEntry> FirstMatch(std::string_view name) {
  std::string spec(name);
  FindContext context;
  std::string found;
  if (spec.empty() || !FindFile(true, spec, kMatchAll, context, &found)) return std::nullopt;
  return FoundEntry(context);
}

// Runs a search with the attribute selection of text in force (when text is
// not empty), putting back the selection of the command running.
template <typename Action>
void WithAttributes(std::string_view text, Action action) {
  const AttributeSelection saved = FileAttributes();
  if (!text.empty()) ParseAttributeSpec(text);
  // With no text the action gets 0, so its search does not ask for the attribute selection at all.
  action(text.empty() ? std::uint16_t{0} : std::uint16_t{kFindApplyAttributes});
  FileAttributes() = saved;
}

// The bits of @attrib's letters; nothing for a letter it does not know.
std::optional<std::uint8_t> AttributeLetters(std::string_view letters) {
  std::uint8_t bits = 0;
  for (const char letter : letters) {
    switch (UpperAscii(letter)) {
      // N clears what came before it, so "RN" gives 0 while "NR" gives read-only. Empty text also
      // gives 0, which is a value and not a failure.
      case 'N': bits = 0; break;
      case 'R': bits |= os::kAttrReadOnly; break;
      case 'H': bits |= os::kAttrHidden; break;
      case 'S': bits |= os::kAttrSystem; break;
      case 'D': bits |= os::kAttrDirectory; break;
      case 'A': bits |= os::kAttrArchive; break;
      case '_': break;
      default: return std::nullopt;
    }
  }
  return bits;
}

// The search of @findfirst and @findnext, kept between calls.
struct SearchState {
  FindContext context;
  std::string spec;
  bool open = false;     // more matches may follow
  bool started = false;  // a search was begun and not closed
};
SearchState& TheSearch() {
  static SearchState state;
  return state;
}

// The name comes from the kept spec, but the attribute text is read from the present call, so a
// FindNext without it passes no attribute flag. When nothing matches, open turns false and the
// result is left alone.
int FindMatch(Call& call, bool first) {
  SearchState& search = TheSearch();
  WithAttributes(NthArg(call.argument, 1), [&](std::uint16_t extra) {
    std::string found;
    const std::uint16_t flags = kMatchAll | kFindSkipDots | extra;
    search.open = FindFile(first, search.spec, flags, search.context, &found);
    if (search.open) call.result = FileNamePart(found);
  });
  return 0;
}

}  // namespace

// The first letter picks the divisor and its case counts: k is 1000, K is 1024, and no letter or
// another one leaves the value whole. A C of either case groups the digits only as the second
// letter.
std::string ScaledNumber(std::uint64_t value, std::string_view units, bool roundUp) {
  std::uint64_t divisor = 1;
  switch (units.empty() ? '\0' : units[0]) {
    case 'k': divisor = 1000; break;
    case 'K': divisor = 1024; break;
    case 'm': divisor = 1000000; break;
    case 'M': divisor = 1048576; break;
    default: break;
  }
  // Rounding up looks at the remainder instead of adding divisor - 1, which could overflow near
  // the top of 64 bits. With K, 1500 gives 1 and remainder 476, so 2.
  value = roundUp ? value / divisor + (value % divisor != 0) : value / divisor;
  const bool grouped = units.size() > 1 && UpperAscii(units[1]) == 'C';
  return Format(grouped ? "%Lu" : "%lu", value);
}

// The letters are checked before the file is read, so a wrong letter is an error even for a
// missing file; an entry that cannot be read just leaves the result alone.
int Attrib(Call& call) {
  const std::string letters = NthArg(call.argument, 1);
  const std::optional<std::uint8_t> wanted = AttributeLetters(letters);
  if (!wanted) return kInvalidParameter;
  os::DirectoryEntry entry;
  if (os::ReadEntry(NameArgument(call.argument), entry) != 0) return 0;
  const std::uint8_t bits = entry.attributes & kAttributeMask;
  if (letters.empty()) {
    call.result = AttributeText(bits);
    return 0;
  }
  const bool partial = UpperAscii(NthArg(call.argument, 2).c_str()[0]) == 'P';
  // Partial asks only that the wanted bits are set, otherwise the two sets must be equal: for a
  // read-only archive file, R gives 1 with P and 0 without.
  call.result = (partial ? (bits & *wanted) == *wanted : bits == *wanted) ? "1" : "0";
  return 0;
}

int Descript(Call& call) {
  const auto full = MakeFullPath(NameArgument(call.argument), true);
  if (!full) return 0;
  std::vector<Description> descriptions;
  if (ReadDescriptions(DirectoryPart(*full), descriptions, kDescriptionRead) != 0) return 0;
  if (const Description* found = FindDescription(descriptions, FileNamePart(*full))) call.result = found->text;
  return 0;
}

int Device(Call& call) {
  std::string name = NameArgument(call.argument);
  // One closing colon is dropped so that "NUL:" and "NUL" are tested alike; ":" alone becomes
  // empty and gives 0.
  if (!name.empty() && name.back() == ':') name.pop_back();
  const bool device = !name.empty() && (os::IsDeviceName(name) || os::KindOfName(name) == os::NameKind::Device);
  call.result = device ? "1" : "0";
  return 0;
}

int FileAge(Call& call) {
  // The time fills the low 16 bits: a date of 1 and a time of 2 make 65538. The date is unsigned
  // and 32 bits wide before the shift, so a set top bit cannot make the number negative.
  if (const auto entry = FirstMatch(NameArgument(call.argument)))
    call.result = std::to_string(std::uint32_t{PackedDate(entry->writeTime)} << 16 | PackedTime(entry->writeTime));
  return 0;
}

int FileDate(Call& call) {
  if (const auto entry = FirstMatch(NameArgument(call.argument))) {
    const os::DateTime when = os::LocalTime(entry->writeTime);
    call.result = FormatShortDate(when.month, when.day, when.year);
    if (!call.result.empty() && call.result[0] == ' ') call.result[0] = '0';
  }
  return 0;
}

int FileTime(Call& call) {
  if (const auto entry = FirstMatch(NameArgument(call.argument))) {
    const os::DateTime when = os::LocalTime(entry->writeTime);
    call.result = Format("%02u%c%02u", when.hour, Country().timeSeparator, when.minute);
  }
  return 0;
}

int FileSize(Call& call) {
  std::string spec = NameArgument(call.argument);
  FindContext context;
  context.fields = os::kFieldStatus;
  std::string found;
  std::uint64_t total = 0;
  bool any = false;
  for (bool first = true; FindFile(first, spec, kFindQuiet | kFindHidden | kFindSystem, context, &found);
       first = false) {
    total += FoundEntry(context).size;
    any = true;
  }
  // A match of size 0 gives 0, no match gives -1. Rounding is done once, on the sum: two files of
  // 100 bytes with K give 1, not 2.
  call.result = any ? ScaledNumber(total, NthArg(call.argument, 1), true) : "-1";
  return 0;
}

int Files(Call& call) {
  std::string spec = NameArgument(call.argument);
  if (spec.empty()) return kInvalidParameter;
  long count = 0;
  WithAttributes(NthArg(call.argument, 1), [&](std::uint16_t extra) {
    FindContext context;
    context.sorted = false;
    std::string found;
    for (bool first = true; FindFile(first, spec, kMatchAll | extra, context, &found); first = false) ++count;
  });
  call.result = std::to_string(count);
  return 0;
}

int FindFirst(Call& call) {
  SearchState& search = TheSearch();
  // The old search is dropped before the name is checked, so after an empty name FindNext finds
  // nothing instead of going on with the earlier search.
  search = SearchState{};
  search.spec = NameArgument(call.argument);
  if (search.spec.empty()) return kInvalidParameter;
  // Set before searching, so that FindClose reports 0 even when nothing matched.
  search.started = true;
  return FindMatch(call, true);
}

int FindNext(Call& call) {
  // Keeps FindFile from being asked to continue a search that never began or has run out.
  if (!TheSearch().open) return 0;
  return FindMatch(call, false);
}

int FindClose(Call& call) {
  // Read before the reset wipes it. A close without a search gives the error number as result
  // text, not as the return value.
  const bool wasOpen = TheSearch().started;
  TheSearch() = SearchState{};
  call.result = wasOpen ? "0" : std::to_string(kInvalidHandle);
  return 0;
}

void ForgetFileSearch() { TheSearch() = SearchState{}; }

}  // namespace kesh::functions
