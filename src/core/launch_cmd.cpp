// .CMD files (REXX scripts, EXTPROC lines, batch files) and batch starts.
#include <memory>

#include "batch/batch.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/launch.h"
#include "core/launch_text.h"
#include "expand/expand.h"
#include "os/paths.h"
#include "os/process.h"

namespace kesh {

namespace {

using launch_text::SkipBlanks;

// The word must be given in capital letters, since only the text's side is folded by clearing bit
// 0x20. A blank, a tab or the end must follow, so "extproc x" matches "EXTPROC" and "EXTPROCX"
// does not.
bool StartsWithWordIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((text[i] & ~0x20) != word[i]) return false;
  return text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == '\t';
}

}  // namespace

// A run of blanks, tabs and commas counts as one separator, but only blanks and tabs are skipped
// at the front, so a leading comma yields an empty first word. The text a,,"b c" gives a and "b
// c", the latter with its quotes.
std::vector<std::string> SplitBatchArguments(std::string_view text) {
  const char escape = Options().EscapeChar;
  const bool noQuotes = Options().ExpansionFlags & kNoQuotes;
  std::vector<std::string> words;
  std::string s(SkipBlanks(text));
  std::size_t i = 0;
  while (i < s.size()) {
    std::string word;
    char quote = 0;
    while (i < s.size()) {
      const char c = s[i];
      if (!quote && (c == ' ' || c == '\t' || c == ',')) break;
      // Inside one kind of quote the other kind is ordinary text; an unclosed quote runs to the
      // end.
      if (!noQuotes && (c == '"' || c == '`') && (!quote || quote == c)) {
        quote = quote ? 0 : c;
        if (c == '"') word += c;  // double quotes stay, back-quotes go
        ++i;
        continue;
      }
      // The escape character works inside back-quotes but not double quotes, and one at the very
      // end stays literal.
      if (c == escape && quote != '"' && i + 1 < s.size()) {
        if (TranslateEscapeAt(s, i)) {
          word += s[i++];
          continue;
        }
      }
      word += c;
      ++i;
    }
    words.push_back(std::move(word));
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
  }
  return words;
}

int RunBatchFile(std::string_view path, std::string_view typed, std::string_view arguments, std::uint16_t startMode) {
  if (startMode) Batch().startMode |= startMode;
  return StartBatch(path, typed.empty() ? path : typed, SplitBatchArguments(arguments));
}

int RunCmdFile(std::string_view path, std::string_view arguments, std::string_view commandText) {
  std::string first;
  const std::string typed = NthArg(commandText, 0);
  // A file whose first line can't be read still starts as a batch file.
  if (!os::ReadFirstLine(os::HostPath(path), 1023, first)) return RunBatchFile(path, typed, arguments, 0);
  if (first.rfind("/*", 0) == 0) {
    SetRexxArguments(SkipBlanks(arguments));
    return RunBatchFile(path, typed, arguments, kStartRexx);
  }
  const std::string_view line = SkipBlanks(first);
  if (StartsWithWordIgnoringCase(line, "EXTPROC")) {
    // The processor and its options, then the file as it was typed.
    const std::string_view processor = SkipBlanks(line.substr(7));
    // The directory comes from the typed name and the file name from the path found, which keeps
    // an extension the user left out: "bin\go" found as "C:\bin\go.cmd" under "EXTPROC tool -x"
    // runs "tool -x bin\go.cmd".
    std::string run = std::string(processor) + " " + std::string(launch_text::DirectoryPart(typed)) +
                      std::string(launch_text::FileNamePart(path));
    const std::string_view args = SkipBlanks(arguments);
    if (!args.empty()) run += " " + std::string(args);
    return ProcessLine(run, false);
  }
  return RunBatchFile(path, typed, arguments, 0);
}

}  // namespace kesh
