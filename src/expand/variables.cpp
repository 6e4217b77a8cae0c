// Variable expansion: every "%" reference of a command is replaced by its
// value, and values are scanned again unless nested expansion is off.
#include "core/forked_state.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "batch/batch.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/messages.h"
#include "core/scanner.h"
#include "core/shell.h"
#include "expand/dates.h"
#include "expand/expand.h"
#include "expand/expand_words.h"
#include "expand/functions.h"
#include "expand/variable_values.h"
#include "lists/lists.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr int kMaxRepeats = 16;  // scans arriving at one place in a row
constexpr int kMaxNesting = 10;  // %@f[%@f[...]] argument levels
constexpr std::size_t kMaxNameLength = 80;
constexpr std::size_t kMaxFunctionName = 10;
constexpr std::size_t kArgumentMax = 1022;

// One counter for all levels of argument expansion.
int nestingDepth = 0;

}  // namespace

void ForgetExpansionState() {
  nestingDepth = 0;
  Stopwatches().fill(Stopwatch{});
  functions::ForgetOpenHandles();
  functions::ForgetFileSearch();
}

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$';
}

// What the command splitter looks at. "[" and "]" are left out: the
// splitter's scan of a command never treats them as brackets, so a
// "%@f[...]" alone needs no scan for the end.
// A "%" counts only in "%+" and "%=" (unless it is the separator or escape).
enum : std::uint8_t { kNotSplit, kSplit, kPercent };
using SplitCharacters = std::array<std::uint8_t, 256>;

// The table for the current separator and escape character, one with single
// quotes and one without (a nested expansion uses the other while the outer
// one goes on), made again only when the separator or escape changed.
const SplitCharacters& SplitCharactersFor(char separator, char escape, bool singleQuotes) {
  static std::array<SplitCharacters, 2> tables{};
  static std::array<int, 2> keys{-1, -1};
  SplitCharacters& table = tables[singleQuotes ? 1 : 0];
  const int wanted = static_cast<unsigned char>(separator) | static_cast<unsigned char>(escape) << 8;
  if (keys[singleQuotes ? 1 : 0] != wanted) {
    table.fill(kNotSplit);
    table[static_cast<unsigned char>('%')] = kPercent;
    for (const char c : std::string_view("`\"()|&<>")) table[static_cast<unsigned char>(c)] = kSplit;
    table[static_cast<unsigned char>(separator)] = kSplit;
    table[static_cast<unsigned char>(escape)] = kSplit;
    if (singleQuotes) table[static_cast<unsigned char>('\'')] = kSplit;
    keys[singleQuotes ? 1 : 0] = wanted;
  }
  return table;
}

class VariableExpander {
 public:
  // plainText: the caller knows nothing in text matters to the splitter (an
  // argument taken from plain text).
  VariableExpander(std::string& text, int nested, std::size_t limit, bool plainText = false)
      : text_(text),
        nested_(nested != 0),
        // Only a command in the line buffer can have its first word turn into
        // an alias; words of conditions, loop sets and ranges are not commands.
        commandLine_(!nested_ && &text == &TheShell().line),
        limit_(limit),
        options_(Options()),
        // With quoting switched off, quote characters are ordinary text here too.
        quotes_(options_.ExpansionFlags & kNoQuotes ? "" : "`\""),
        plain_(plainText) {}

  int Run();

 private:
  std::size_t CommandEnd(long& end);
  std::size_t NextPercent(std::size_t from, std::size_t end) const;
  int Bracketed(std::size_t ref, std::size_t end, std::size_t& length, std::optional<std::string>& value);
  int Plain(std::size_t ref, std::size_t& length, std::optional<std::string>& value);
  bool InsideFirstWord(std::size_t pos);
  bool HoldsSplitCharacters(std::size_t first, std::size_t last) const;
  bool KeepsCommandEnd(std::size_t pos, std::size_t size) const;
  // Whether the separator, escape or quoting changed since the command's end
  // was last found (a function such as @exec can run SETDOS): what was found
  // with the old rules, the plain text fast path included, holds no longer.
  bool RulesChanged() const {
    return options_.CommandSep != separator_ || options_.EscapeChar != escape_ ||
           (options_.ExpansionFlags & kNoQuotes) != noQuotes_;
  }
  void TakeRules();
  std::string From(std::size_t pos, std::size_t end) const {
    return "%" + text_.substr(pos, end > pos ? end - pos : 0);
  }

  std::string& text_;
  bool nested_;
  bool commandLine_;
  std::size_t limit_;
  const SessionOptions& options_;
  std::string_view quotes_;
  // The command is no internal one: nothing in its single quotes is expanded.
  bool singleQuoteCommand_ = !nested_ && SingleQuotesQuote();
  bool singleQuotes_ = singleQuoteCommand_ && !quotes_.empty();
  // The rules the splitter table and the command's end were made with.
  char separator_ = options_.CommandSep, escape_ = options_.EscapeChar;
  decltype(options_.ExpansionFlags) noQuotes_ = options_.ExpansionFlags & kNoQuotes;
  const SplitCharacters* splitCharacter_ = &SplitCharactersFor(separator_, escape_, singleQuotes_);
  std::size_t firstWordStart_ = 0, firstWordEnd_ = std::string::npos;
  // Nothing in the whole text matters to the splitter: the command runs to
  // the end of the text, and stays so while no value brings such a character.
  bool plain_;
  bool functionsRan_ = false;
};

int VariableExpander::Run() {
  std::size_t scan = 0, lastPercent = std::string::npos;
  int repeats = 0;
  long found = 0;
  std::size_t end = plain_ ? text_.size() : CommandEnd(found);
  for (;;) {
    if (found < 0) return 2;
    const std::size_t percent = NextPercent(scan, end);
    if (percent >= end) return 0;
    if (percent == lastPercent) {
      if (++repeats > kMaxRepeats) return ReportError(kVariableLoop, text_.substr(percent, end - percent));
    } else {
      lastPercent = percent;
      repeats = 0;
    }
    // The "%" stays until the reference is replaced with it, in one move.
    if (percent + 1 == end) {  // a "%" at the end of the command just goes
      text_.erase(percent, 1);
      return 0;
    }
    const char c = text_[percent + 1];
    if (c == '%') {  // "%%" leaves one "%"
      text_.erase(percent, 1);
      scan = percent + 1;
      end = CommandEnd(found);
      continue;
    }
    std::size_t length = 0;
    std::optional<std::string> value;
    const bool bracketed = c == '@' || c == '[';
    const int r = bracketed ? Bracketed(percent + 1, end, length, value) : Plain(percent + 1, length, value);
    if (r != 0) {
      text_.erase(percent, 1);
      return r;
    }
    if (length == 0) {  // no name: the "%" stays as text
      scan = percent + 1;
      continue;
    }
    const std::string_view inserted = value ? std::string_view(*value) : std::string_view();
    if (text_.size() - 1 - length + inserted.size() > limit_) {
      text_.erase(percent, 1);
      return ReportError(kCommandLineTooLong);
    }
    text_.replace(percent, length + 1, inserted);
    if (commandLine_ && InsideFirstWord(percent)) {
      if (const int a = ExpandAliases(text_, limit_)) return a;
      firstWordEnd_ = std::string::npos;
      end = CommandEnd(found);
    } else if (!RulesChanged() && (plain_ || (!bracketed && percent + length < end)) &&
               KeepsCommandEnd(percent, inserted.size())) {
      // In plain text the reference held nothing the splitter looks at either.
      end = plain_ ? text_.size() : end - 1 - length + inserted.size();
    } else {
      end = CommandEnd(found);
    }
    scan = options_.ExpansionFlags & kNoNestedVariables ? percent + inserted.size() : percent;
  }
}

// Whether text[first, last) holds something the command splitter looks at:
// quotes, groups, separators, pipes, redirection, the escape character, or a
// "%+" or "%=" that the splitter rewrites.
bool VariableExpander::HoldsSplitCharacters(std::size_t first, std::size_t last) const {
  const SplitCharacters& kinds = *splitCharacter_;
  const char* const end = text_.data() + last;
  const char* p = text_.data() + first;
  const auto kind = [&kinds](const char* at) { return kinds[static_cast<unsigned char>(*at)]; };
  // Most text holds none of them: four characters at a time past such runs.
  while (end - p >= 4 && (kind(p) | kind(p + 1) | kind(p + 2) | kind(p + 3)) == kNotSplit) p += 4;
  for (; p < end; ++p) {
    const std::uint8_t k = kind(p);
    if (k == kNotSplit) continue;
    if (k == kSplit || (p + 1 < end && (p[1] == '+' || p[1] == '='))) return true;
  }
  return false;
}

// Whether the end of the command stays where it was, moved by the size
// change, after a plain value of size characters was put at pos: it does
// unless the value or the characters next to it matter to the splitter.
bool VariableExpander::KeepsCommandEnd(std::size_t pos, std::size_t size) const {
  return !HoldsSplitCharacters(pos > 0 ? pos - 1 : pos, std::min(pos + size + 1, text_.size()));
}

// The end of the command being expanded; a command group at the start of a
// command line counts as one command.
std::size_t VariableExpander::CommandEnd(long& found) {
  if (RulesChanged()) TakeRules();
  // Text without anything the splitter looks at is one command to its end.
  plain_ = !HoldsSplitCharacters(0, text_.size());
  if (!plain_) {
    const bool group = !nested_ && !text_.empty() && text_[0] == '(';
    found = FindUnquoted(text_, {}, group ? "`\"(" : "`\"", 0);
  } else {
    found = static_cast<long>(text_.size());
  }
  return found < 0 ? 0 : std::min(static_cast<std::size_t>(found), text_.size());
}

void VariableExpander::TakeRules() {
  separator_ = options_.CommandSep;
  escape_ = options_.EscapeChar;
  noQuotes_ = options_.ExpansionFlags & kNoQuotes;
  quotes_ = noQuotes_ ? "" : "`\"";
  singleQuotes_ = singleQuoteCommand_ && !quotes_.empty();
  splitCharacter_ = &SplitCharactersFor(separator_, escape_, singleQuotes_);
}

// The next "%" from the scan position, outside back-quotes; a group that
// starts at the scan position is left for its commands to expand.
std::size_t VariableExpander::NextPercent(std::size_t from, std::size_t end) const {
  if (plain_) {  // no quote and no group: the next "%" is simply the next one
    const void* at = from < end ? std::memchr(text_.data() + from, '%', end - from) : nullptr;
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text_.data()) : end;
  }
  std::size_t i = from;
  if (!nested_ && i < end && text_[i] == '(') {
    const std::size_t close = MatchGroup(text_, i);
    i = close == std::string::npos ? end : close + 1;
  }
  for (; i < end; ++i) {
    if (text_[i] == '%') return i;
    if (text_[i] == '`' && !quotes_.empty()) {
      const std::size_t close = text_.find('`', i + 1);
      if (close == std::string::npos || close >= end) return end;
      i = close;
    }
    if (text_[i] == '\'' && singleQuotes_) {
      const std::size_t close = SingleQuoteEnd(text_, i);
      if (close != std::string::npos && close < end) i = close;
    }
  }
  return end;
}

// The argument text of a reference, in storage kept for each level of
// expansion inside expansion, so a reference reuses what an earlier one at its
// level had (no allocation a reference once the line has run).
class ArgumentText {
 public:
  ArgumentText() : text_(level_ < kLevels ? Stored()[level_] : own_) { ++level_; }
  ~ArgumentText() { --level_; }
  ArgumentText(const ArgumentText&) = delete;
  ArgumentText& operator=(const ArgumentText&) = delete;
  std::string& Text() { return text_; }

 private:
  static constexpr std::size_t kLevels = 16;
  static std::array<std::string, kLevels>& Stored() {
    static std::array<std::string, kLevels> stored;
    return stored;
  }
  static inline std::size_t level_ = 0;
  std::string own_;
  std::string& text_;
};

// "%@name[argument]" and "%[name]": the argument is expanded first.
int VariableExpander::Bracketed(std::size_t ref, std::size_t end, std::size_t& length,
                                std::optional<std::string>& value) {
  std::size_t open = ref;
  std::string name;
  if (text_[ref] == '@') {
    open = ref + 1;
    while (open < text_.size() && open - ref - 1 < kMaxFunctionName && text_[open] != '[') ++open;
    if (open == ref + 1 || open >= text_.size() || text_[open] != '[') return ReportError(kSyntaxError, From(ref, end));
    name = text_.substr(ref + 1, open - ref - 1);
  }
  const std::size_t close = MatchGroup(text_, open, {.escapes = false});
  if (close == std::string::npos) return ReportError(kSyntaxError, From(ref, end));
  ArgumentText held;
  std::string& argument = held.Text();
  argument.assign(text_, open + 1, close - open - 1);
  if (argument.size() > kArgumentMax) return ReportError(kCommandLineTooLong);
  if (argument.find('%') != std::string::npos) {
    if (++nestingDepth > kMaxNesting) {
      nestingDepth = 0;
      return ReportError(kVariableLoop);
    }
    // Taken from plain text, the argument is plain too (its own rules have no
    // single quotes, so they see less, never more), unless a function that
    // ran before may have changed the rules.
    const int r = options_.ExpansionFlags & kNoVariables
                      ? 0
                      : VariableExpander(argument, 1, kArgumentMax, plain_ && !functionsRan_ && !RulesChanged()).Run();
    nestingDepth = 0;
    if (r != 0) return r;
  }
  length = close + 1 - ref;
  if (name.empty()) return LookUpVariable(argument, value);
  std::string result;
  functionsRan_ = true;
  const int r = CallVariableFunction(name, argument, result);
  if (r > 0) {
    ReportError(r, From(ref, end));
    return 2;
  }
  if (r < 0) return 2;
  value = std::move(result);
  return 0;
}

// "%name", "%name%", "%1", "%1$", "%#", "%?", "%_?" and single-letter FOR variables.
int VariableExpander::Plain(std::size_t ref, std::size_t& length, std::optional<std::string>& value) {
  const char c = text_[ref];
  const char forName[2] = {'\x01', c};
  if (EnvMayHold('\x01')) {
    if (const std::optional<std::string_view> found = ListLookup(EnvList(), {forName, 2})) {
      value = std::string(*found);
      length = 1;
      return 0;
    }
  }
  const char parameterChar = options_.ParameterChar;
  const auto at = [this](std::size_t i) { return i < text_.size() ? text_[i] : '\0'; };
  std::size_t stop = ref;
  if (BatchRunning() && (IsDigit(c) || c == parameterChar)) {
    // "%0" is one digit; other numbers take all their digits.
    stop = ref + 1;
    if (c != parameterChar && c != '0')
      while (stop < text_.size() && IsDigit(text_[stop])) ++stop;
    if (c != parameterChar && at(stop) == parameterChar) ++stop;
    length = stop - ref;
  } else if (c == '#' || c == '?') {
    stop = ref + 1;
    length = 1;
  } else if (c == '_' && at(ref + 1) == '?') {
    stop = ref + 2;
    length = 2;
  } else {
    while (stop < text_.size() && IsNameChar(text_[stop])) ++stop;
    length = stop - ref;
    if (length > 0 && at(stop) == '%') ++length;  // the closing "%" goes with the name
  }
  if (stop == ref) return 0;
  const std::size_t nameLength = std::min(stop - ref, kMaxNameLength);
  return LookUpVariable(std::string_view(text_).substr(ref, nameLength), value);
}

// Whether a value put at pos begins inside the first word. The first word is
// only looked for again when a value lands before its known end, since the
// text before a value does not change.
bool VariableExpander::InsideFirstWord(std::size_t pos) {
  if (pos >= firstWordEnd_) return false;
  if (const auto plain = PlainFirstWord(text_)) {
    firstWordStart_ = plain->first;
    firstWordEnd_ = plain->second;
  } else {
    const auto first = ArgumentAt(text_, 0, CurrentArgumentRules());
    firstWordStart_ = first ? first->position : 0;
    firstWordEnd_ = !first || first->text.empty() ? 0 : firstWordStart_ + first->text.size();
  }
  return pos >= firstWordStart_ && pos < firstWordEnd_;
}

}  // namespace

int ExpandVariables(std::string& text, int nested, std::size_t limit) {
  if (Options().ExpansionFlags & kNoVariables) return 0;
  // Without a "%" nothing expands; only an unclosed back-quote would still be
  // reported by the scan for the command's end.
  if (text.find('%') == std::string::npos && text.find('`') == std::string::npos) return 0;
  if (!nested) nestingDepth = 0;
  return VariableExpander(text, nested, limit).Run();
}

}  // namespace kesh
