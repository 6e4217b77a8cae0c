// The quote-aware scanner under every split of a command line. One template
// holds the rules; it runs over a std::string that it may rewrite ("%=" to
// the escape character, "%+" to the command separator) or over a view that it
// only reads.
#include "core/scanner.h"

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "config/options.h"
#include "core/commands.h"
#include "core/messages.h"
#include "text/ascii.h"
#include "text/byte_set.h"

namespace kesh {
namespace {

bool IsArgumentEnd(std::string_view text, std::size_t i) {
  return i >= text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == ',';
}

bool gSingleQuotes = false;

bool IsEscapeAlias(std::string_view text, std::size_t i) {
  return text[i] == '%' && i + 1 < text.size() && text[i + 1] == '=';
}

template <class Text>
class Scanner {
 public:
  static constexpr bool kRewrites = std::is_same_v<Text, std::string>;

  Scanner(Text& text, const SessionOptions& o)
      : text_(text),
        escape_(o.EscapeChar),
        separator_(o.CommandSep),
        switchChar_(o.SwitchChar),
        noCompound_(o.ExpansionFlags & kNoCompound),
        noQuotes_(o.ExpansionFlags & kNoQuotes),
        singleQuotes_(gSingleQuotes && !noQuotes_) {}

  // Width of the escape at i: 0 when there is none, 1 for the escape
  // character, 2 for "%=" read in place. Rewritten, "%=" is one character.
  [[gnu::always_inline]] std::size_t EscapeAt(std::size_t i) {
    const char c = text_[i];
    if (c != '%') return c == escape_ ? 1 : 0;
    if (IsEscapeAlias(text_, i)) {
      if constexpr (kRewrites) {
        text_.replace(i, 2, 1, escape_);
        return 1;
      } else {
        return 2;
      }
    }
    return escape_ == '%' ? 1 : 0;
  }

  // The end of a back-quoted or double-quoted part opened at open, or npos.
  // Inside double quotes "%=" becomes the escape character; inside back-quotes
  // it stays. Either way it hides the character after it.
  std::size_t QuoteEnd(std::size_t open, bool escapes) {
    const char quote = text_[open];
    for (std::size_t j = open + 1; j < text_.size(); ++j) {
      if (!escapes) {
        if (text_[j] == quote) return j;
        continue;
      }
      if (IsEscapeAlias(text_, j)) {
        if (quote == '"' && kRewrites)
          EscapeAt(j);
        else
          ++j;
        ++j;
        continue;
      }
      if (text_[j] == escape_) {
        ++j;
        continue;
      }
      if (text_[j] == quote) return j;
    }
    return std::string::npos;
  }

  // The end of a "(" or "[" group opened at open, or npos when it stays open.
  std::size_t GroupEnd(std::size_t open, GroupRules rules) {
    const char opener = text_[open], closer = opener == '(' ? ')' : ']';
    // Every character the scan below reacts to; runs of others are skipped.
    static constexpr ByteSet kQuotesAndPercent("\"`%");
    ByteSet interesting = kQuotesAndPercent;
    interesting.Add(opener);
    interesting.Add(closer);
    interesting.Add(escape_);
    int depth = 1;
    for (std::size_t j = open + 1; j < text_.size(); ++j) {
      const char c = text_[j];
      if (!interesting.Has(c)) continue;
      if (!noQuotes_ && (c == '"' || c == '`')) {
        j = QuoteEnd(j, rules.escapes);
        if (j == std::string::npos) return j;
        continue;
      }
      if (singleQuotes_ && c == '\'' && SingleQuoteEnd(text_, j) != std::string::npos) {
        j = SingleQuoteEnd(text_, j);
        continue;
      }
      if (rules.escapes) {
        if (const std::size_t width = EscapeAt(j)) {
          j += width;
          continue;
        }
      }
      if (c == opener)
        ++depth;
      else if (c == closer && --depth == 0)
        return j;
    }
    return std::string::npos;
  }

  long Find(std::string_view stops, std::string_view quotes, std::size_t from);

 private:
  enum class Opened { Passed, Found, Ordinary };
  Opened PassOpener(std::size_t& i, std::string_view stops, long& found);
  bool SeparatorAt(std::size_t i) const;
  // Whether the scan stops at i: a separator for the default stops, else a
  // character of stops (a switch character only before more of its word).
  bool StopsAt(std::size_t i, bool defaults, const ByteSet& stopSet) const {
    if (defaults) return !noCompound_ && SeparatorAt(i);
    const char c = text_[i];
    return stopSet.Has(c) && !(c == switchChar_ && IsArgumentEnd(text_, i + 1));
  }

  Text& text_;
  const char escape_, separator_, switchChar_;
  const bool noCompound_, noQuotes_, singleQuotes_;
};

// The default stops: "|", " && ", and the command separator unless it belongs
// to "|&", ">&" or "<&" before a handle digit.
template <class Text>
bool Scanner<Text>::SeparatorAt(std::size_t i) const {
  const char c = text_[i];
  if (c == '|') return true;
  if (c == '&' && i > 0 && text_[i - 1] == ' ' && i + 2 < text_.size() && text_[i + 1] == '&' && text_[i + 2] == ' ')
    return true;
  if (c != separator_) return false;
  const bool inputCopy = i > 0 && text_[i - 1] == '<' && i + 1 < text_.size() && IsDigit(text_[i + 1]);
  return !inputCopy && !(i > 0 && (text_[i - 1] == '|' || text_[i - 1] == '>'));
}

// A quote or group opened at i: passed (i moves after it), the scan's answer
// (found), or an unclosed "[" that is an ordinary character.
template <class Text>
typename Scanner<Text>::Opened Scanner<Text>::PassOpener(std::size_t& i, std::string_view stops, long& found) {
  const char c = text_[i];
  if (c == '(' || c == '[') {
    const std::size_t end = GroupEnd(i, {});
    if (end != std::string::npos) {
      if (!stops.empty() && stops[0] == text_[end]) {
        found = static_cast<long>(end);
        return Opened::Found;
      }
      i = end + 1;
      return Opened::Passed;
    }
    if (c == '[') return Opened::Ordinary;
    found = static_cast<long>(text_.size());
    return Opened::Found;
  }
  const std::size_t end = QuoteEnd(i, true);
  if (end != std::string::npos) {
    i = end + 1;
    return Opened::Passed;
  }
  if (c == '`') {
    ReportError(kNoClosingQuote);
    found = -1;
  } else {
    found = static_cast<long>(text_.size());
  }
  return Opened::Found;
}

template <class Text>
long Scanner<Text>::Find(std::string_view stops, std::string_view quotes, std::size_t from) {
  const bool defaults = stops.empty();
  const ByteSet stopSet(stops), quoteSet(quotes);
  // Every character the scan below reacts to; runs of others are skipped.
  static constexpr ByteSet kAlwaysInteresting("%|&");
  ByteSet interesting = kAlwaysInteresting;
  interesting.Add(stops);
  interesting.Add(quotes);
  interesting.Add(escape_);
  interesting.Add(separator_);
  if (singleQuotes_) interesting.Add('\'');
  const bool plusSeparates = !noCompound_ && (defaults || stopSet.Has(separator_));
  std::size_t i = from;
  while (i < text_.size()) {
    if (!interesting.Has(text_[i])) {
      ++i;
      continue;
    }
    const char c = text_[i];
    bool opener = quoteSet.Has(c) && (defaults || !stopSet.Has(c));
    if (noQuotes_ && c != '(' && c != '[') opener = false;
    if (singleQuotes_ && c == '\'') {
      if (const std::size_t end = SingleQuoteEnd(text_, i); end != std::string::npos) {
        i = end + 1;
        continue;
      }
    }
    if (opener) {
      long found = 0;
      const Opened opened = PassOpener(i, stops, found);
      if (opened == Opened::Found) return found;
      if (opened == Opened::Passed) continue;
    }
    if (const std::size_t width = EscapeAt(i)) {
      i += width + 1;
      continue;
    }
    if (c == '%' && i + 1 < text_.size() && text_[i + 1] == '+' && plusSeparates) {
      if constexpr (kRewrites) text_.replace(i, 2, 1, separator_);
      return static_cast<long>(i);
    }
    if (StopsAt(i, defaults, stopSet)) return static_cast<long>(i);
    ++i;
  }
  return static_cast<long>(text_.size());
}

}  // namespace

SingleQuotesScope::SingleQuotesScope(bool on) : previous_(gSingleQuotes) { gSingleQuotes = on; }
SingleQuotesScope::~SingleQuotesScope() { gSingleQuotes = previous_; }
bool SingleQuotesQuote() { return gSingleQuotes; }

namespace {

// What the command-end scan reacts to, one byte per character, for one set of
// the settings it depends on (kept while they stay).
enum : std::uint8_t { kOrdinary, kReacts, kPercent, kRedirectionMark };
struct StopTable {
  std::array<std::uint8_t, 256> kind{};
  char escape = 0, separator = 0;
  bool groups = false, singleQuotes = false, ready = false;
};

const StopTable& StopsFor(bool groups) {
  static StopTable tables[2];
  StopTable& t = tables[groups ? 1 : 0];
  const SessionOptions& o = Options();
  if (t.ready && t.escape == o.EscapeChar && t.separator == o.CommandSep && t.singleQuotes == gSingleQuotes) return t;
  t = StopTable{};
  const auto set = [&](char c, std::uint8_t kind) { t.kind[static_cast<unsigned char>(c)] = kind; };
  set('<', kRedirectionMark);
  set('>', kRedirectionMark);
  set('%', kPercent);
  for (const char c : std::string_view("|&`\"")) set(c, kReacts);
  if (groups) set('(', kReacts);
  if (gSingleQuotes) set('\'', kReacts);
  set(o.EscapeChar, kReacts);  // also when it is "%"
  set(o.CommandSep, kReacts);
  t.escape = o.EscapeChar;
  t.separator = o.CommandSep;
  t.groups = groups;
  t.singleQuotes = gSingleQuotes;
  t.ready = true;
  return t;
}

}  // namespace

bool HoldsNoStop(std::string_view text, std::size_t from, bool groups, bool* redirectionMarks) {
  // Find with the default stops reacts to "%" only as "%=" or "%+".
  const StopTable& table = StopsFor(groups);
  bool marks = false;
  const char* const data = text.data();
  for (std::size_t i = from; i < text.size(); ++i) {
    const std::uint8_t kind = table.kind[static_cast<unsigned char>(data[i])];
    if (kind == kOrdinary) [[likely]]
      continue;
    if (kind == kReacts) return false;
    if (kind == kRedirectionMark)
      marks = true;
    else if (i + 1 < text.size() && (data[i + 1] == '=' || data[i + 1] == '+'))
      return false;
  }
  if (redirectionMarks) *redirectionMarks = marks;
  return true;
}

long FindUnquoted(std::string& text, std::string_view stops, std::string_view quotes, std::size_t from) {
  return Scanner<std::string>(text, Options()).Find(stops, quotes, from);
}

long PeekUnquoted(std::string_view text, std::string_view stops, std::string_view quotes, std::size_t from) {
  return Scanner<std::string_view>(text, Options()).Find(stops, quotes, from);
}

std::size_t MatchGroup(std::string_view text, std::size_t open, GroupRules rules) {
  if (open >= text.size() || (text[open] != '(' && text[open] != '[')) return std::string_view::npos;
  return Scanner<std::string_view>(text, Options()).GroupEnd(open, rules);
}

}  // namespace kesh
