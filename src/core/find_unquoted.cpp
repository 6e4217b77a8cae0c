// The quote-aware scanner under every split of a command line.
#include <cstring>

#include "text/byte_set.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/messages.h"

namespace kesh {
namespace {

bool IsArgumentEnd(const std::string& text, std::size_t i) {
  return i >= text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == ',';
}

// "%=" stands for the escape character.
void RewriteEscapeAlias(std::string& text, std::size_t i, char escape) {
  if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '=') text.replace(i, 2, 1, escape);
}

// The end of a "(" or "[" group opened at open, or npos when it stays open.
std::size_t GroupEnd(std::string& text, std::size_t open, char escape) {
  const char opener = text[open], closer = opener == '(' ? ')' : ']';
  int depth = 1;
  for (std::size_t j = open + 1; j < text.size(); ++j) {
    RewriteEscapeAlias(text, j, escape);
    if (text[j] == escape) {
      ++j;
      continue;
    }
    if (text[j] == opener)
      ++depth;
    else if (text[j] == closer && --depth == 0)
      return j;
  }
  return std::string::npos;
}

// The end of a back-quoted or double-quoted part opened at open, or npos.
std::size_t QuoteEnd(std::string& text, std::size_t open, char escape) {
  const char quote = text[open];
  for (std::size_t j = open + 1; j < text.size(); ++j) {
    if (text[j] == '%' && j + 1 < text.size() && text[j + 1] == '=') {
      // Inside double quotes "%=" becomes the escape character; inside
      // back-quotes it stays. Either way it skips the character after it.
      if (quote == '"')
        text.replace(j, 2, 1, escape);
      else
        ++j;
      ++j;
      continue;
    }
    if (text[j] == escape) {
      ++j;
      continue;
    }
    if (text[j] == quote) return j;
  }
  return std::string::npos;
}

}  // namespace

long FindUnquoted(std::string& text, std::string_view stops, std::string_view quotes, std::size_t from) {
  const SessionOptions& o = Options();
  const bool defaults = stops.empty();
  const bool noCompound = o.ExpansionFlags & kNoCompound;
  const bool noQuotes = o.ExpansionFlags & kNoQuotes;
  const char escape = o.EscapeChar, separator = o.CommandSep, switchChar = o.SwitchChar;
  const ByteSet stopSet(stops), quoteSet(quotes);
  // Every character the scan below reacts to; runs of others are skipped.
  ByteSet interesting("%|&");
  interesting.Add(stops);
  interesting.Add(quotes);
  interesting.Add(escape);
  interesting.Add(separator);
  const bool plusSeparates = !noCompound && (defaults || stopSet.Has(separator));
  std::size_t i = from;
  while (i < text.size()) {
    if (!interesting.Has(text[i])) {
      ++i;
      continue;
    }
    char c = text[i];
    bool opener = quoteSet.Has(c) && (defaults || !stopSet.Has(c));
    if (noQuotes && c != '(' && c != '[') opener = false;
    if (opener && (c == '(' || c == '[')) {
      const std::size_t end = GroupEnd(text, i, escape);
      if (end != std::string::npos) {
        if (!stops.empty() && stops[0] == text[end]) return static_cast<long>(end);
        i = end + 1;
        continue;
      }
      if (c == '(') return static_cast<long>(text.size());
      // An unclosed "[" is an ordinary character.
    } else if (opener) {
      const std::size_t end = QuoteEnd(text, i, escape);
      if (end == std::string::npos) {
        if (c == '`') {
          ReportError(kNoClosingQuote);
          return -1;
        }
        return static_cast<long>(text.size());
      }
      i = end + 1;
      continue;
    }
    RewriteEscapeAlias(text, i, escape);
    c = text[i];
    if (c == escape) {
      i += 2;
      continue;
    }
    if (c == '%' && i + 1 < text.size() && text[i + 1] == '+' && plusSeparates) {
      text.replace(i, 2, 1, separator);
      return static_cast<long>(i);
    }
    if (defaults) {
      if (!noCompound) {
        if (c == '|') return static_cast<long>(i);
        if (c == '&' && i > 0 && text[i - 1] == ' ' && i + 2 < text.size() && text[i + 1] == '&' && text[i + 2] == ' ')
          return static_cast<long>(i);
        // "|&" and ">&" belong to pipes and redirection; so does "<&" before a handle digit.
        const bool inputCopy =
            i > 0 && text[i - 1] == '<' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
        if (c == separator && !inputCopy && !(i > 0 && (text[i - 1] == '|' || text[i - 1] == '>')))
          return static_cast<long>(i);
      }
    } else if (stopSet.Has(c)) {
      if (!(c == switchChar && IsArgumentEnd(text, i + 1))) return static_cast<long>(i);
    }
    ++i;
  }
  return static_cast<long>(text.size());
}

}  // namespace kesh
