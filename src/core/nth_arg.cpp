// NthArg: one argument of a command's text, the way every command splits it.
#include "config/options.h"
#include "core/commands.h"
#include "core/shell.h"
#include "text/byte_set.h"

namespace kesh {
namespace {

constexpr std::size_t kArgumentMax = 511;
// Where the argument NthArg returned last began; kept for its callers only.

bool IsBlankOrComma(char c, const ArgumentRules& rules) {
  return c == ' ' || c == '\t' || (c == ',' && rules.commaDelimits);
}

std::string Delimiters(const ArgumentRules& rules) {
  std::string stops = " \t";
  if (rules.commaDelimits) stops += ',';
  stops += rules.switchChar;
  return stops;
}

// The end of the argument whose scan starts at scan, when nothing on the way
// needs the quote-aware scanner (no quote, bracket, escape, "%=" or "%+",
// separator, pipe or "&"): where FindUnquoted would stop, at the first
// delimiter (the shell's switch character only before more of its word).
// Nothing otherwise. Any other "%" (a variable reference) the scanner passes.
std::optional<std::size_t> PlainArgumentEnd(std::string_view text, std::size_t scan, const ArgumentRules& rules) {
  const SessionOptions& o = Options();
  static constexpr ByteSet kSpecial("`\"'[(|&");
  ByteSet special = kSpecial;
  special.Add(o.EscapeChar);
  special.Add(o.CommandSep);
  for (std::size_t i = scan; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || (c == ',' && rules.commaDelimits)) return i;
    if (c == rules.switchChar) {
      // The scanner lets the shell's own switch character end a word.
      const bool wordEnds = i + 1 >= text.size() || text[i + 1] == ' ' || text[i + 1] == '\t' || text[i + 1] == ',';
      if (c != o.SwitchChar || !wordEnds) return i;
    }
    if (special.Has(c)) return std::nullopt;
    if (c == '%' && i + 1 < text.size() && (text[i + 1] == '=' || text[i + 1] == '+')) return std::nullopt;
  }
  return text.size();
}

}  // namespace

ArgumentRules CurrentArgumentRules() { return {Options().SwitchChar, TheShell().commaDelimits, false}; }

std::string ArgumentDelimiters() { return Delimiters(CurrentArgumentRules()); }

bool NextArgument(std::string& text, std::size_t& from, const ArgumentRules& rules, std::size_t& start,
                  std::size_t& end) {
  std::size_t i = from;
  while (i < text.size() && IsBlankOrComma(text[i], rules)) ++i;
  if (i >= text.size()) return false;
  start = i;
  const std::size_t scan = text[i] == rules.switchChar ? i + 1 : i;
  if (const auto plain = PlainArgumentEnd(text, scan, rules)) {
    end = *plain;
  } else {
    const long stop = FindUnquoted(text, Delimiters(rules), rules.brackets ? "`\"[" : "`\"", scan);
    if (stop < 0) return false;
    end = static_cast<std::size_t>(stop);
  }
  from = end;
  return true;
}

bool NextArgument(std::string& text, std::size_t& from, std::string_view quotes, std::size_t& start, std::size_t& end) {
  ArgumentRules rules = CurrentArgumentRules();
  rules.brackets = quotes.find('[') != std::string_view::npos;
  return NextArgument(text, from, rules, start, end);
}

namespace {

// Start and end of argument n of text (a copy the scan may rewrite).
bool FindArgument(std::string& text, std::size_t n, const ArgumentRules& rules, std::size_t& start, std::size_t& end) {
  std::size_t from = 0;
  for (std::size_t k = 0; k <= n; ++k)
    if (!NextArgument(text, from, rules, start, end)) return false;
  return true;
}

}  // namespace

std::optional<Argument> ArgumentAt(std::string_view source, std::size_t n, const ArgumentRules& rules) {
  std::string text(source);
  std::size_t start = 0, end = 0;
  if (!FindArgument(text, n, rules, start, end)) return std::nullopt;
  return Argument{text.substr(start, std::min(end - start, kArgumentMax)), start};
}

std::string NthArg(std::string_view source, std::size_t n) {
  std::optional<Argument> argument = ArgumentAt(source, n, CurrentArgumentRules());
  return argument ? std::move(argument->text) : std::string();
}

// One scan of one copy: argument n is where FindArgument's scan for n ends.
std::vector<std::string> AllArgs(std::string_view source) {
  std::vector<std::string> words;
  std::string text(source);
  const ArgumentRules rules = CurrentArgumentRules();
  std::size_t from = 0, start = 0, end = 0;
  while (NextArgument(text, from, rules, start, end))
    words.push_back(text.substr(start, std::min(end - start, kArgumentMax)));
  return words;
}

}  // namespace kesh
