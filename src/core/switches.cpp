// Switches ("/W", "/A:HS") taken out of a command's argument text.
#include <cctype>

#include "config/options.h"
#include "core/commands.h"
#include "core/messages.h"
#include "filecmds/files.h"
#include "os/errors.h"

namespace kesh {

// Takes switches out of a command's text and turns them into bits. ParseSwitches walks the
// arguments and gives each switch word to ParseSwitchWord, where a letter's position in the
// letters string is its bit: with "PQS", "/PS" gives 1 + 4 = 5. A leading "*" keeps bit 0 for
// "/A:", whose specification goes to ParseAttributeSpec.
long ParseSwitchWord(std::string_view word, std::string_view letters) {
  const bool attributes = !letters.empty() && letters[0] == '*';
  if (attributes && word.size() >= 3 && std::toupper(static_cast<unsigned char>(word[1])) == 'A' && word[2] == ':') {
    ParseAttributeSpec(word.substr(2));
    return 1;
  }
  long bits = 0;
  for (std::size_t i = 1; i < word.size(); ++i) {
    const int c = std::toupper(static_cast<unsigned char>(word[i]));
    std::size_t bit = std::string_view::npos;
    for (std::size_t p = attributes ? 1 : 0; p < letters.size(); ++p) {
      if (std::toupper(static_cast<unsigned char>(letters[p])) == c) {
        bit = p;
        break;
      }
    }
    if (bit != std::string_view::npos) {
      bits |= 1L << bit;
      continue;
    }
    if (std::isalpha(c)) {
      ReportError(os::kErrorInvalidParameter, word);
      return -1;
    }
    // Anything else that is no letter ends the word quietly, and the bits found so far stand.
    break;
  }
  return bits;
}

// Bits are added to result, so the caller must set it first. On failure, switches before the bad
// word are already gone from text.
int ParseSwitches(std::string& text, std::string_view letters, std::uint32_t& result, bool leadingOnly) {
  const char switchChar = Options().SwitchChar;
  std::size_t from = 0, start = 0, end = 0;
  while (NextArgument(text, from, "`\"", start, end)) {
    if (text[start] != switchChar) {
      if (leadingOnly) break;
      continue;
    }
    const long bits = ParseSwitchWord(std::string_view(text).substr(start, end - start), letters);
    if (bits < 0) return 2;
    result |= static_cast<std::uint32_t>(bits);
    std::size_t cut = end;
    if (leadingOnly)
      while (cut < text.size() && (text[cut] == ' ' || text[cut] == '\t')) ++cut;
    text.erase(start, cut - start);
    // The erase moved the remaining text down to start, so the scan goes on from there.
    from = start;
  }
  return 0;
}

}  // namespace kesh
