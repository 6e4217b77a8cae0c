// DESCRIBE: sets or edits the descriptions of files and directories.
#include <string>
#include <vector>

#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "editor/editor.h"
#include "filecmds/descriptions.h"
#include "filecmds/transfer.h"
#include "os/files.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "?...";
constexpr std::size_t kQuotedMax = 512;

// The filter lives on between commands. CmdDescribe has ParseRanges work on it first, then copies
// it into the context of each name.
RangeFilter& DescribeRanges() {
  static RangeFilter filter;
  return filter;
}

// A quoted word counts as a description only if no file has that name, so a quoted file name with
// blanks can still be described. The word is taken by value because the quotes are erased for the
// test.
bool IsQuotedText(std::string word) {
  if (word.empty() || word[0] != '"') return false;
  std::erase(word, '"');
  return FileExists(word) == 0;
}

// Expects a leading quote, as IsQuotedText checks. For "abc" the closing quote is at 4, so 3
// characters are taken; with no closing quote the rest of the word is taken. Both are cut at
// kQuotedMax.
std::string QuotedText(const std::string& word) {
  const std::size_t close = word.find('"', 1);
  return word.substr(1, std::min(close == std::string::npos ? word.size() - 1 : close - 1, kQuotedMax));
}

// Reads the new description: edited on the console line, else one line of input.
bool ReadDescription(const std::string& fullName, std::string& text) {
  std::size_t max = Options().DescriptionMax;
  // A present description longer than the configured limit raises the limit, so that editing does
  // not cut it.
  if (text.size() > max) max = text.size();
  const bool console = os::IsConsole(os::kStdIn);
  if (console) Print("Describe \"%s\" : ", fullName);
  FlushOutput();
  if (console) return EditLine(text, max, kEditKeepContents | kEditPlainInput) >= 0;
  std::string line;
  const int got = ReadLine(os::kStdIn, line, max, false);
  // End of input or an error on a file or pipe gives up, while on a character device it counts as
  // an empty description.
  if (got <= 0 && !os::IsCharDevice(os::kStdIn)) return false;
  text = line;
  return true;
}

}  // namespace

int CmdDescribe(int argc, char** argv) {
  std::string args = ArgumentText(argc, argv);
  if (ParseRanges(args, DescribeRanges(), true) != 0) return 2;
  std::uint32_t sw = 0;
  if (ParseFileSwitches(args, "*", sw, true) != 0) return ShowUsage(kUsage);
  std::vector<std::string> words = AllArgs(args);
  if (words.empty()) return ShowUsage(kUsage);
  std::uint16_t flags = kFindPrivate | kFindSkipDots | kFindApplyRanges | kFindDirectories | kFindHidden | kFindSystem;
  if (sw & 1) flags |= kFindApplyAttributes;
  int result = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (IsQuotedText(words[i])) continue;
    std::optional<std::string> given;
    // Each name takes the first quoted text after it, so in a b "x" both a and b get x, and in a
    // "x" b "y" each gets its own.
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      if (IsQuotedText(words[j])) {
        given = QuotedText(words[j]);
        break;
      }
    }
    std::string spec = words[i], found;
    FindContext context;
    context.ranges = DescribeRanges();
    for (bool first = true; FindFile(first, spec, flags, context, &found); first = false) {
      const std::optional<std::string> full = MakeFullPath(found, false);
      if (!full) return 2;
      std::string text;
      if (given) {
        text = *given;
      } else {
        UpdateDescriptions(*full, text, kDescRead | kDescAlways);
        // Giving up on one file ends the whole command, with the result so far.
        if (!ReadDescription(*full, text)) return result;
      }
      // kDescRead is needed with the write: it fetches the old line, whose Ctrl+D data is then
      // carried over. An empty text removes the line if there is no such data.
      if (int error = UpdateDescriptions(*full, text, kDescRead | kDescWrite | kDescReplace | kDescAlways))
        result = ReportError(error, DescriptionFilePath(PathPart(*full)));
    }
  }
  return result;
}

}  // namespace kesh
