// Alias expansion: a leading alias name is replaced by its value, with the
// alias's parameters (%1, %2$, %$, %#) filled in from the command's arguments.
#include <charconv>
#include <optional>

#include "text/byte_set.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/messages.h"
#include "expand/expand.h"
#include "expand/expand_words.h"
#include "lists/lists.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr int kMaxAliasExpansions = 17;
constexpr std::size_t kAliasBufferMax = 2046;  // value and work buffer: 2046 characters
constexpr int kAllArguments = 255;

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$';
}

// Position after a "?" prefix and its quoted prompt (they stay in the line);
// nothing when only the "?" is there.
std::optional<std::size_t> SkipPromptPrefix(const std::string& line) {
  std::size_t pos = 0;
  if (line.empty() || line[0] != '?') return pos;
  ++pos;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos == line.size()) return std::nullopt;
  if (line[pos] == '"') {
    const std::size_t close = line.find('"', pos + 1);
    pos = close == std::string::npos ? line.size() : close + 1;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
  }
  return pos;
}

// The arguments of the command being expanded: the text from its first word
// to its end (trailing blanks left out), positions relative to the line.
class CommandArguments {
 public:
  CommandArguments(const std::string& line, std::size_t start, std::size_t end)
      : line_(line), start_(start), command_(std::string_view(line).substr(start, end - start)) {}

  // Argument n and its position in the line, or nothing.
  std::optional<std::size_t> Position(int n, std::string* text = nullptr) const {
    ArgumentRules rules = CurrentArgumentRules();
    rules.brackets = n < 0;
    auto arg = ArgumentAt(command_, static_cast<std::size_t>(n < 0 ? -n : n), rules);
    if (!arg || arg->text.empty()) return std::nullopt;
    if (text) *text = std::move(arg->text);
    return start_ + arg->position;
  }
  int CountAfterName() const {
    int n = 0;
    while (n < kAllArguments - 1 && Position(n + 1)) ++n;
    return n;
  }
  std::size_t End() const { return start_ + command_.size(); }
  // The command from argument n on, exactly as written.
  std::string RestFrom(int n) const {
    const std::optional<std::size_t> pos = Position(n);
    return pos ? line_.substr(*pos, End() - *pos) : std::string();
  }

 private:
  const std::string& line_;
  std::size_t start_;
  std::string_view command_;
};

// Fills the parameters of value into work. highest: the highest argument
// used, -1 when no parameter form appeared. 0, or 2 after a report.
int SubstituteParameters(std::string_view value, const CommandArguments& args, std::string& work, int& highest) {
  const char parameterChar = Options().ParameterChar;
  highest = -1;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '`' && !(Options().ExpansionFlags & kNoQuotes)) {  // back-quoted text is copied as it is
      const std::size_t close = value.find('`', i + 1);
      const std::size_t stop = close == std::string_view::npos ? value.size() : close + 1;
      work.append(value.substr(i, stop - i));
      i = stop - 1;
      continue;
    }
    if (c != '%' || i + 1 >= value.size()) {
      work += c;
      continue;
    }
    const char next = value[i + 1];
    if (next == '#') {
      // The count stands for all the arguments, so none is appended.
      work += std::to_string(args.CountAfterName());
      highest = kAllArguments;
      ++i;
    } else if (IsDigit(next) || next == parameterChar) {
      std::size_t j = i + 1;
      while (j < value.size() && IsDigit(value[j])) ++j;
      int n = 1;
      if (j > i + 1) {
        const auto result = std::from_chars(value.data() + i + 1, value.data() + j, n);
        if (result.ec != std::errc() || n > kAllArguments) n = kAllArguments;
      }
      if (j < value.size() && value[j] == parameterChar) {
        work += args.RestFrom(n);
        highest = kAllArguments;
        ++j;
      } else {
        std::string arg;
        if (args.Position(n, &arg)) work += arg;
        highest = std::max(highest, n);
      }
      i = j - 1;
    } else {
      // Not a parameter: "%name", "%name%" and "%%" are left for variable expansion.
      std::size_t j = i + 1;
      while (j < value.size() && IsNameChar(value[j])) ++j;
      if (j < value.size() && value[j] == '%') ++j;
      work.append(value.substr(i, j - i));
      i = j - 1;
    }
    if (work.size() > kAliasBufferMax) return ReportError(kCommandLineTooLong);
  }
  return 0;
}

// What of the command stays after the alias name and the arguments it used.
std::string RemainingText(const std::string& line, const CommandArguments& args, std::size_t nameEnd, int highest) {
  if (highest < 0) return line.substr(nameEnd);
  if (highest + 1 < kAllArguments) {
    if (const std::optional<std::size_t> pos = args.Position(highest + 1)) {
      const char before = *pos > 0 ? line[*pos - 1] : '\0';
      const bool delimited = IsBlank(before) || before == ',';
      return (delimited ? " " : "") + line.substr(*pos);
    }
  }
  return line.substr(args.End());
}

// Whether the command is one word of letters followed by a blank or nothing
// while no alias exists: then the full scan would look that word up and find
// nothing. (Any other start, "?", "@", "*" or a quote, takes the full way.)
bool NoAliasCanApply(std::string_view line, const SessionOptions& options) {
  if (line.empty() || IsLetter(options.CommandSep) || IsLetter(options.EscapeChar) || IsLetter(options.SwitchChar))
    return false;
  std::size_t i = 0;
  while (i < line.size() && IsLetter(line[i])) ++i;
  if (i == 0 || (i < line.size() && line[i] != ' ' && line[i] != '\t')) return false;
  return !ListHasEntries(AliasList());
}

}  // namespace

int ExpandAliases(std::string& line, std::size_t limit) {
  const SessionOptions& options = Options();
  if (options.ExpansionFlags & kNoAliases) return 0;
  if (NoAliasCanApply(line, options)) return 0;
  for (int expansions = 0;; ++expansions) {
    const std::optional<std::size_t> start = SkipPromptPrefix(line);
    if (!start) return 0;
    const std::string_view command = std::string_view(line).substr(*start);
    std::size_t wordStart = 0, wordEnd = 0;
    if (const auto plain = PlainFirstWord(command)) {
      wordStart = *start + plain->first;
      wordEnd = *start + plain->second;
    } else {
      const auto first = ArgumentAt(command, 0, CurrentArgumentRules());
      if (!first || first->text.empty()) return *start > 0 ? 0 : 1;  // a "?" prompt with no command after it goes on
      wordStart = *start + first->position;
      wordEnd = wordStart + first->text.size();
    }
    std::size_t nameStart = wordStart;
    while (nameStart < wordEnd && line[nameStart] == '@') ++nameStart;  // the "@"s stay
    if (nameStart == wordEnd) return 0;
    if (line[nameStart] == '*') {  // "*name": never an alias
      line.erase(nameStart, 1);
      return 0;
    }
    std::size_t nameEnd = nameStart;
    static constexpr ByteSet kNameStops("<>=+|");
    while (nameEnd < wordEnd && line[nameEnd] != options.CommandSep && !kNameStops.Has(line[nameEnd])) ++nameEnd;
    if (nameEnd == nameStart) return 0;
    // Most lines name no alias; with no aliases at all none is looked for.
    if (expansions == 0 && !ListHasEntries(AliasList())) return 0;
    const std::optional<std::string> value = FindAlias(std::string_view(line).substr(nameStart, nameEnd - nameStart));
    if (!value) return 0;
    if (expansions == kMaxAliasExpansions) return ReportError(kAliasLoop);
    if (value->size() > kAliasBufferMax) return ReportError(kCommandLineTooLong);

    const long found = FindUnquoted(line, {}, "`\"", 0);
    if (found < 0) return 2;
    std::size_t end = std::max(static_cast<std::size_t>(found), nameEnd);
    while (end > nameEnd && IsBlank(line[end - 1])) --end;
    const CommandArguments args(line, wordStart, end);

    std::string work;
    int highest = -1;
    if (const int r = SubstituteParameters(*value, args, work, highest)) return r;
    const std::string rest = RemainingText(line, args, nameEnd, highest);
    if (nameStart + work.size() + rest.size() > limit) return ReportError(kCommandLineTooLong);
    line.resize(nameStart);
    line += work;
    line += rest;
    if (options.ExpansionFlags & kNoNestedAliases) return 0;
  }
}

}  // namespace kesh
