// IF and IFF: a command run when a condition holds; IFF ... THEN opens a block.
#include <string>

#include "batch/batch_internal.h"
#include "core/commands.h"
#include "core/messages.h"
#include "core/scanner.h"

namespace kesh {
namespace {

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// The word at i (ended by a blank, tab or the end).
std::string_view WordAt(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
  return s.substr(i, j - i);
}

// True when text has the word THEN (an IFF block was meant).
bool HasThenWord(std::string_view text) {
  for (std::size_t i = SkipBlanks(text, 0); i < text.size(); i = SkipBlanks(text, i)) {
    const std::string_view word = WordAt(text, i);
    if (EqualNoCase(word, "THEN")) return true;
    i += word.size();
  }
  return false;
}

}  // namespace

int CmdIf(int argc, char** argv) {
  const bool iff = argv && argv[0] && EqualNoCase(argv[0], "IFF");
  const auto usage = [iff] { return ShowUsage(UsageText(iff ? "IFF" : "IF")); };
  if (argc < 3) return usage();
  std::string text = ArgumentText(argc, argv);
  const int condition = EvaluateCondition(text, 1);  // text is left as it was when it fails
  if (condition < 0) {
    // A block whose condition cannot be read runs none of its branches: it opens
    // as if a branch had run, so everything up to its ENDIFF is skipped.
    if (iff && HasThenWord(text)) {
      flow::Increase(flow::kIffDepth);
      flow::SetIffSkip(128);
    }
    return usage();
  }
  bool holds = condition == 1;
  std::size_t start = SkipBlanks(text, 0);
  if (start >= text.size()) return usage();

  if (iff && EqualNoCase(WordAt(text, start), "THEN")) {
    flow::Increase(flow::kIffDepth);
    if (!holds) flow::SetIffSkip(flow::IffSkip() + 1);
    start = SkipBlanks(text, start + 4);
    if (start >= text.size()) return LineReplaced;
  }
  text.erase(0, start);

  if (!text.empty() && text[0] == '(') {
    const std::size_t close = MatchGroup(text, 0);
    if (close != std::string::npos) {
      const std::size_t next = SkipBlanks(text, close + 1);
      if (EqualNoCase(WordAt(text, next), "ELSE")) {
        if (holds) {
          text.resize(next);
        } else {
          text.erase(0, std::min(text.size(), next + 5));
          holds = true;
        }
      }
    }
  }
  if (holds) return ProcessLine(text, false);
  return iff ? LineReplaced : 0;
}

}  // namespace kesh
