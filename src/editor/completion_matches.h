// The names file-name completion offers for a word of the command line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kesh {

struct CompletionRequest {
  std::string pattern;     // the word without its quotes
  bool firstWord = false;  // the command word of the line
  bool addition = false;   // F10 adding a match (no first-word rules)
};

// Every replacement for the word, in the order the keys step through them:
// the files (quoted where a name needs it; directories of the first word with
// a backslash), then for a first word without a path the internal commands,
// aliases and programs along PATH that begin with it, sorted, each once.
std::vector<std::string> CompletionMatches(const CompletionRequest& request);

}  // namespace kesh
