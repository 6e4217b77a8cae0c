// ATTRIB: shows and changes read-only, hidden, system and archive.
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/transfer.h"
#include "os/console.h"
#include "os/directory.h"
#include "os/errors.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

// Lists the attributes of the entries that match each name and, when changes are given, works out
// and writes new ones. CmdAttrib reads ranges and switches first, then walks the words in order: a
// word starting with + or - alters one shared Masks, and a name goes to Process with those masks.
// Process settles what the name covers and reports a search that found nothing. Apply finds,
// prints and writes the entries, then calls itself for subdirectories. An entry that cannot be
// written sets the result but does not end the search.
constexpr std::string_view kUsage = "[/A:-rhsda /DPQS] [+|-AHRS] ?...";
// The letters stand in the order of the bits below: * is 0x01, D 0x02, P 0x04, Q 0x08 and S 0x10.
// A new letter needs its bit at the same position.
constexpr std::string_view kLetters = "*DPQS";
enum : std::uint32_t {
  kAttrSelect = 0x01,
  kAttrDirs = 0x02,
  kAttrPause = 0x04,
  kAttrQuiet = 0x08,
  kAttrSubdirs = 0x10
};
constexpr std::uint8_t kAllBits = 0x37;
// Lacks the 0x10 of kAllBits: that bit is compared and shown, but masked out of what is written.
constexpr std::uint8_t kWritableBits = 0x27;

struct Masks {
  std::uint8_t keep = kAllBits;  // the AND mask
  std::uint8_t set = 0;          // the OR mask
};

int BitOf(char letter) {
  switch (UpperAscii(letter)) {
    case 'R': return os::kAttrReadOnly;
    case 'H': return os::kAttrHidden;
    case 'S': return os::kAttrSystem;
    case 'A': return os::kAttrArchive;
    default: return -1;
  }
}

// Reads "+rh" or "-a" into the masks; false after reporting a bad letter.
bool ReadChange(std::string_view word, Masks& m) {
  const char sign = word[0];
  for (char c : word.substr(1)) {
    // A repeated sign is skipped, so "+r+h" reads as "+rh". The opposite sign inside a word counts
    // as a bad letter.
    if (c == sign) continue;
    const int bit = BitOf(c);
    if (bit < 0) {
      ReportError(os::kErrorInvalidParameter, word.substr(word.find(c)));
      return false;
    }
    // The OR mask is applied last, so "-" must also take its bit out of it, or "+r -r" would still
    // set read-only. "+" can leave the AND mask alone: after "-r +r" the cleared bit is simply set
    // again.
    if (sign == '-') {
      m.keep &= static_cast<std::uint8_t>(~bit);
      m.set &= static_cast<std::uint8_t>(~bit);
    } else {
      m.set |= static_cast<std::uint8_t>(bit);
    }
  }
  return true;
}

// Shows and changes the entries of one specification; with /S its subdirectories too.
// Returns the number of entries found (-1 when cancelled through a failure to go on).
long Apply(const std::string& spec, std::uint32_t sw, const Masks& m, int& result) {
  std::uint16_t flags = kFindPrivate | kFindSkipDots | kFindApplyRanges | kFindQuiet | kFindHidden | kFindSystem;
  if (sw & kAttrSelect) flags |= kFindApplyAttributes;
  if (sw & kAttrDirs) flags |= kFindDirectories;
  FindContext context;
  context.ranges = CopyRanges();
  std::string search = spec, found;
  long count = 0;
  const bool changes = m.keep != kAllBits || m.set != 0;
  for (bool first = true; FindFile(first, search, flags, context, &found); first = false) {
    ++count;
    const std::uint8_t old = context.entry.attributes & kAllBits;
    const std::uint8_t now = static_cast<std::uint8_t>(((old & m.keep) | m.set) & kAllBits);
    if (!(sw & kAttrQuiet)) {
      Print("%s", AttributeText(old));
      if (changes) Print(" -> %s", AttributeText(now));
      Print("  %s", found);
      NewLinePaged();
    }
    if (now != old) {
      if (int error = os::WriteAttributes(found, now & kWritableBits)) result = ReportError(error, found);
    }
  }
  if (sw & kAttrSubdirs) {
    std::string dirs = PathPart(spec) + "*";
    FindContext sub;
    const std::uint16_t dirFlags = kFindOnlyDirectories | kFindPrivate | kFindQuiet | kFindHidden | kFindSystem;
    for (bool first = true; FindFile(first, dirs, dirFlags, sub, &found); first = false) {
      // Linked directories are not entered, as a link to a parent would make the recursion
      // endless.
      if (sub.entry.link) continue;
      count += Apply(AppendName(found, NamePart(spec)), sw, m, result);
    }
  }
  return count;
}

int Process(std::string spec, std::uint32_t sw, const Masks& m) {
  const std::optional<std::string> full = MakeFullPath(spec, false);
  if (!full) return 2;
  spec = *full;
  // With /D a directory name stands for the directory itself; without it, for the files inside.
  if (sw & kAttrDirs)
    spec = WithoutTrailingSeparators(spec);
  else if (IsDirectory(spec))
    spec = AppendName(spec, "*.*");
  int result = 0;
  // The count includes the subdirectories, so with /S a single match anywhere below is enough.
  if (Apply(spec, sw, m, result) == 0) return ReportError(os::kErrorFileNotFound, spec);
  return result;
}

}  // namespace

int CmdAttrib(int argc, char** argv) {
  ResetPaging();
  std::string args = ArgumentText(argc, argv);
  if (ParseRanges(args, CopyRanges(), false) != 0) return 2;
  std::uint32_t sw = 0;
  if (ParseFileSwitches(args, kLetters, sw, false) != 0) return ShowUsage(kUsage);
  if (sw & kAttrPause) SetPageLength(os::ScreenRows() - 1);
  std::vector<std::string> words = AllArgs(args);
  Masks m;
  int result = 0;
  bool anySpec = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word[0] == '+' || word[0] == '-') {
      if (!ReadChange(word, m)) return ShowUsage(kUsage);
      continue;
    }
    anySpec = true;
    // Changes written after the last name apply to every name before it.
    std::size_t next = i + 1;
    while (next < words.size() && (words[next][0] == '+' || words[next][0] == '-')) ++next;
    if (next == words.size()) {
      for (std::size_t j = i + 1; j < words.size(); ++j)
        if (!ReadChange(words[j], m)) return ShowUsage(kUsage);
      i = words.size();
    }
    if (int r = Process(word, sw, m)) result = r;
  }
  if (!anySpec) result = Process("*.*", sw, m);
  return result;
}

}  // namespace kesh
