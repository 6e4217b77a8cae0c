// TrackIff: decides for every command whether an IFF block skips it.
#include <string>

#include "batch/batch_internal.h"
#include "config/options.h"

namespace kesh {

int TrackIff(std::string_view firstWord, std::string& command) {
  using namespace flow;
  if (Field(kIffDepth) == 0 || Field(kDoSkippedNesting) != 0 || Field(kLeavePending) != 0) return 0;
  const std::string_view word = firstWord.substr(0, 9);
  if (EqualsIgnoringCase(word, "ENDIFF")) {
    if (Field(kIffSkippedNesting) == 0) {
      Decrease(kIffDepth);
      SetIffSkip(0);
    } else {
      Decrease(kIffSkippedNesting);
    }
    return 1;
  }
  const bool elseWord = EqualsIgnoringCase(word, "ELSE"), elseIff = EqualsIgnoringCase(word, "ELSEIFF");
  if (EqualsIgnoringCase(word, "IFF")) {
    if (IffSkip() != 0) Increase(kIffSkippedNesting);
  } else if (Field(kIffSkippedNesting) == 0 && (elseWord || elseIff)) {
    const unsigned skip = IffSkip();
    if (skip >= 1 && skip <= 127) {
      SetIffSkip(0);
      const std::size_t at = command.find_first_not_of(" \t");
      command.erase(0, std::min(command.size(), (at == std::string::npos ? 0 : at) + 4));
      if (elseIff) {
        Decrease(kIffDepth);
      } else {
        const std::size_t rest = command.find_first_not_of(" \t");
        const char sep = Options().CommandSep;
        if (rest != std::string::npos && command[rest] != sep) command.insert(rest, 1, sep);
      }
    } else {
      SetIffSkip(128);
    }
  }
  return static_cast<int>(Field(kIffSkippedNesting) + IffSkip());
}

}  // namespace kesh
