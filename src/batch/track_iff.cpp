// TrackIff: decides for every command whether an IFF block skips it.
#include <string>

#include "batch/batch_internal.h"
#include "config/options.h"

namespace kesh {
namespace {

// The first word of a command as the trackers see it: cut at a blank or at one
// of the characters that end a command name.
std::string FirstWordOf(std::string_view command) {
  const SessionOptions& o = Options();
  std::string word;
  for (char c : command) {
    if (c == ' ' || c == '\t' || c == o.CommandSep || c == o.SwitchChar ||
        std::string_view(".\"`\\+=:<>|%").find(c) != std::string_view::npos)
      break;
    word += c;
  }
  return word;
}

}  // namespace

int TrackIff(std::string_view firstWord, std::string& command) {
  using namespace flow;
  if (Field(kIffDepth) == 0 || Field(kDoSkippedNesting) != 0 || Field(kLeavePending) != 0) return 0;
  const std::string_view word = firstWord.substr(0, 9);
  if (EqualNoCase(word, "ENDIFF")) {
    if (Field(kIffSkippedNesting) == 0) {
      Decrease(kIffDepth);
      SetIffSkip(0);
    } else {
      Decrease(kIffSkippedNesting);
    }
    return 1;
  }
  const bool elseWord = EqualNoCase(word, "ELSE"), elseIff = EqualNoCase(word, "ELSEIFF");
  if (EqualNoCase(word, "IFF")) {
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
        // What follows ELSE is a command of its own, tracked in its turn. It is
        // handed on directly (a separator in front would leave an empty command).
        std::size_t rest = command.find_first_not_of(" \t");
        if (rest != std::string::npos && command[rest] == Options().CommandSep)
          rest = command.find_first_not_of(" \t", rest + 1);
        command.erase(0, rest == std::string::npos ? command.size() : rest);
        if (command.empty()) return 0;
        return TrackIff(FirstWordOf(command), command);
      }
    } else {
      SetIffSkip(128);
    }
  }
  return static_cast<int>(Field(kIffSkippedNesting) + IffSkip());
}

}  // namespace kesh
