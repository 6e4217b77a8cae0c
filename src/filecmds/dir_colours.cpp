// DIR's colours: the ColorDir table ("exe com:bright red;dirs:blue") and the
// colour of each entry by its extension or attributes.
#include <array>
#include <optional>
#include <string>

#include "config/colours.h"
#include "config/options.h"
#include "filecmds/dir_state.h"
#include "lists/lists.h"
#include "os/console.h"
#include "text/ascii.h"

namespace kesh::dir {
namespace {

// Builds a table of patterns and screen attributes for one listing and looks entries up in it.
// ListDirectory has the table built before the entries are written and clears it afterwards;
// WriteEntries stores the colour found in each entry. Table order matters, because the first
// fitting pattern wins.
constexpr std::size_t kMaxPattern = 29;

struct AttributeWord {
  std::string_view word;
  std::uint8_t bit;
};
constexpr std::array<AttributeWord, 5> kAttributeWords = {{{"dirs", os::kAttrDirectory},
                                                           {"rdonly", os::kAttrReadOnly},
                                                           {"hidden", os::kAttrHidden},
                                                           {"system", os::kAttrSystem},
                                                           {"archive", os::kAttrArchive}}};

bool Fits(const ColourPair& pair, const DirEntry& e) {
  const std::size_t dot = e.name.rfind('.');
  // A match is a result of 0. The last dot counts, so "a.tar.gz" is tested as "gz"; names without
  // an extension can fit only by attribute word.
  if (dot != std::string::npos && dot + 1 < e.name.size() &&
      WildcardMatch(pair.pattern, std::string_view(e.name).substr(dot + 1), true) == 0)
    return true;
  // The shortest attribute word has four letters, so shorter patterns skip the search. A new word
  // of three letters or fewer would need this limit lowered.
  if (pair.pattern.size() <= 3) return false;
  for (const AttributeWord& w : kAttributeWords)
    if (EqualNoCase(pair.pattern, w.word)) return (e.attributes & w.bit) != 0;
  return false;
}

}  // namespace

void BuildColourTable(State& st, int background) {
  st.colours.clear();
  if (!st.toScreen || (st.flags & kNoColours)) return;
  // The environment variable replaces the ColorDir setting entirely; the two are never merged.
  std::optional<std::string> spec = FindEnvVar("colordir");
  if (!spec) spec = std::string(OptionText(Options().ColorDir));
  std::string_view rest = *spec;
  while (!rest.empty()) {
    const std::size_t semi = rest.find(';');
    const std::string_view group = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    const std::size_t colon = group.find(':');
    if (colon == std::string_view::npos) continue;
    int foreground = 7;
    // Without a given background, the screen's present one is taken from the upper four bits of
    // its attribute.
    int back = background >= 0 ? background : os::CurrentAttribute() >> 4;
    ParseColours(group.substr(colon + 1), foreground, back);
    // Foreground 12 on background 1 gives 28.
    const int attribute = back * 16 + foreground;
    std::string_view words = group.substr(0, colon);
    while (!words.empty()) {
      const std::size_t start = words.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      words.remove_prefix(start);
      const std::size_t end = std::min(words.find_first_of(" \t"), words.size());
      // Each word becomes its own pair with the group's colour. A long word is cut to 29
      // characters here, but removed whole below, so its tail does not become another pattern.
      st.colours.push_back({std::string(words.substr(0, std::min(end, kMaxPattern))), attribute});
      words.remove_prefix(end);
    }
  }
}

int EntryColour(const State& st, const DirEntry& e) {
  for (const ColourPair& pair : st.colours)
    if (Fits(pair, e)) return pair.attribute;
  // Negative means no colour, and the cell writer then prints plain text.
  return -1;
}

}  // namespace kesh::dir
