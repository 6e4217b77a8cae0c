// EvaluateCondition: the condition language of IF, IFF, DO WHILE/UNTIL and @if.
#include <cctype>
#include <optional>
#include <string>

#include "batch/batch_internal.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/shell.h"
#include "expand/dates.h"
#include "expand/evaluator.h"
#include "expand/expand.h"
#include "filecmds/files.h"
#include "lists/lists.h"

namespace kesh {
namespace {

int Up(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? u - 32 : u;
}

// Blanks and tabs off both ends, in place.
void Trim(std::string& s) {
  std::size_t b = s.size();
  while (b > 0 && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  std::size_t a = 0;
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  s.resize(b);
  if (a > 0) s.erase(0, a);
}

// A condition's words: the switch character means nothing in them, commas do
// not separate them, and "[" groups like a quote. Code that runs while the
// condition is read (variable functions) sees the same switch character and
// comma state.
constexpr ArgumentRules kConditionWords{'\xFF', false, true};

class ConditionReader {
 public:
  // inPlace: the scan may rewrite "%=" in text itself (its caller keeps
  // nothing else of it); else it reads a copy.
  ConditionReader(std::string& text, bool inPlace) : text_(inPlace ? text : copy_.assign(text)) {
    savedSwitch_ = Options().SwitchChar;
    savedComma_ = TheShell().commaDelimits;
    Options().SwitchChar = kConditionWords.switchChar;
    TheShell().commaDelimits = kConditionWords.commaDelimits;
  }
  ~ConditionReader() {
    Options().SwitchChar = savedSwitch_;
    TheShell().commaDelimits = savedComma_;
  }
  ConditionReader(const ConditionReader&) = delete;
  ConditionReader& operator=(const ConditionReader&) = delete;

  // The next word, expanded; nothing when there is none (or it cannot be
  // expanded). Words are read in one pass, "[" grouping as a quote.
  std::optional<std::string> Next() {
    previous_ = from_;
    std::size_t start = 0, end = 0;
    if (!NextArgument(text_, from_, kConditionWords, start, end)) {
      position_ = text_.size();
      return std::nullopt;
    }
    position_ = start;
    std::string word = text_.substr(start, std::min<std::size_t>(end - start, kMaxWord));
    // Only "%" references expand and only escape characters translate.
    if (word.find('%') != std::string::npos && ExpandVariables(word, 0, kExpansionBufferMax) != 0) return std::nullopt;
    if (word.find(Options().EscapeChar) != std::string::npos) TranslateEscapes(word);
    Trim(word);
    return word;
  }
  void Unread() { from_ = previous_; }
  // The text from the start of the word read last.
  std::string Rest() const { return text_.substr(std::min(position_, text_.size())); }
  // The same in place of text (the text given in place: nothing is copied).
  void KeepRest(std::string& text) const {
    if (&text == &text_)
      text.erase(0, std::min(position_, text.size()));
    else
      text = Rest();
  }

 private:
  static constexpr std::size_t kMaxWord = 511;
  std::string copy_;
  std::string& text_;  // what is read: the scan may rewrite "%=" in it
  std::size_t from_ = 0, previous_ = 0, position_ = 0;
  char savedSwitch_;
  bool savedComma_;
};

bool IsNumeric(std::string_view s) {
  if (s.empty()) return false;
  const os::CountryInfo& country = Country();
  bool digit = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
    } else if (i == 0 && (c == '+' || c == '-')) {
    } else if (i > 0 && (c == country.thousandsSeparator || c == country.decimalSeparator)) {
    } else {
      return false;
    }
  }
  return digit;
}

int CompareTexts(std::string_view a, std::string_view b) {
  for (std::size_t i = 0;; ++i) {
    const int x = i < a.size() ? Up(a[i]) : 0;
    const int y = i < b.size() ? Up(b[i]) : 0;
    if (x != y || x == 0) return x - y;
  }
}

long DecimalValue(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > 0x7FFFFFFF) break;
  }
  return negative ? -v : v;
}

// An optional sign and at most 15 digits, well inside the evaluator's range.
std::optional<long long> PlainInteger(std::string_view s) {
  std::size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  if (s.size() == i || s.size() - i > 15) return std::nullopt;
  long long v = 0;
  for (std::size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
    v = v * 10 + (s[k] - '0');
  }
  return s[0] == '-' ? -v : v;
}

int Order(const std::string& left, const std::string& right, bool errorLevel) {
  if (errorLevel) {
    const long d = static_cast<long>(TheShell().errorLevel) - DecimalValue(right);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
  }
  // Plain whole numbers (numeric by the rule below too) compare as the
  // evaluator's exact difference would.
  if (const auto a = PlainInteger(left), b = a ? PlainInteger(right) : std::nullopt; a && b)
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
  if (IsNumeric(left) && IsNumeric(right)) {
    std::string result;
    if (EvaluateExpression(left + "-" + right + "=0.8", result) != 0) return 1;
    if (!result.empty() && result[0] == '-') return -1;
    return result == "0" ? 0 : 1;
  }
  return CompareTexts(left, right);
}

// -1 for an unknown operator word.
int ApplyOperator(std::string_view op, int c) {
  if (EqualNoCase(op, "EQ")) return c == 0;
  if (EqualNoCase(op, "NE") || op == "!=") return c != 0;
  if (EqualNoCase(op, "LT")) return c < 0;
  if (EqualNoCase(op, "LE")) return c <= 0;
  if (EqualNoCase(op, "GT")) return c > 0;
  if (EqualNoCase(op, "GE")) return c >= 0;
  return -1;
}

bool LabelExists(const std::string& label) {
  if (!BatchRunning()) return false;
  BatchFrame& frame = CurrentFrame();
  const std::int32_t position = frame.position;
  const std::uint16_t line = frame.line;
  const bool found = FindLabel(label, false) == 0;
  frame.position = position;
  frame.line = line;
  return found;
}

bool AnythingExists(std::string spec) {
  FindContext context;
  std::string found;
  return FindFile(true, spec, kFindQuiet | kFindHidden | kFindSystem | kFindDirectories | kFindPrivate, context,
                  &found);
}

// Position of the first "=" outside double quotes, or npos.
std::size_t UnquotedEquals(std::string_view s) {
  bool quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"')
      quoted = !quoted;
    else if (!quoted && s[i] == '=')
      return i;
  }
  return std::string_view::npos;
}

// One term after any NOT: 1, 0 or -1.
int EvaluateTerm(ConditionReader& reader, std::string w1, int mode) {
  std::optional<std::string> w2 = reader.Next();
  if (!w2) {
    if (mode == 1) return -1;
    w2 = std::string();
  }
  const auto key = [&](std::string_view k) { return EqualNoCase(w1, k); };
  // The test words all begin with D, E or I.
  if (const int first = w1.empty() ? 0 : Up(w1[0]); first == 'D' || first == 'E' || first == 'I') {
    if (key("EXIST")) return AnythingExists(*w2);
    if (key("ISINTERNAL")) return LookupCommand(*w2, false) >= 0;
    if (key("ISALIAS")) return FindAlias(*w2).has_value();
    if (key("ISDIR") || key("DIREXIST")) return IsDirectory(*w2);
    if (key("ISLABEL")) return LabelExists(*w2);
  }

  std::string op;
  bool opFromW1 = false;
  if (const std::size_t eq = UnquotedEquals(w1); eq != std::string::npos) {
    op = w1.substr(eq);
    w1.resize(eq);
    opFromW1 = true;
  } else if (w1.size() >= 2 && w1.front() == '"' && w1.back() == '"' && w1.find("==") != std::string::npos &&
             (w2->empty() || (*w2)[0] != '=')) {
    std::string inner = w1.substr(1);
    while (!inner.empty() && inner.back() == '"') inner.pop_back();
    const std::size_t at = inner.find("==");
    op = inner.substr(at);
    w1 = inner.substr(0, at);
    opFromW1 = true;
  } else {
    if (w2->empty()) return -1;
    op = *w2;
  }
  std::optional<std::string> right;
  const bool errorLevel = key("ERRORLEVEL");
  if (!op.empty() && op[0] == '=') {
    const std::size_t first = op.find_first_not_of('=');
    const std::string after = first == std::string::npos ? std::string() : op.substr(first);
    op = "EQ";
    if (!after.empty()) {
      right = after;
      if (opFromW1) reader.Unread();  // W2 was read but is not part of this term
    } else if (opFromW1) {
      right = *w2;
    }
  } else if (errorLevel && (std::isdigit(static_cast<unsigned char>(op[0])) || op[0] == '+' || op[0] == '-')) {
    right = op;
    op = "GE";
  }
  if (!right) {
    right = reader.Next();
    if (!right) return -1;
  }
  return ApplyOperator(op, Order(w1, *right, errorLevel));
}

}  // namespace

int EvaluateCondition(std::string& text, int mode) {
  // IF keeps only the rest of its text, as the scan left it.
  ConditionReader reader(text, mode == 1);
  int result = 0;
  enum { kNone, kOr, kXor, kAnd } connector = kNone;
  for (;;) {
    std::optional<std::string> word = reader.Next();
    bool invert = false;
    if (word && EqualNoCase(*word, "NOT")) {
      invert = true;
      word = reader.Next();
    }
    if (!word) return -1;
    int term = EvaluateTerm(reader, std::move(*word), mode);
    if (term < 0) return -1;
    if (invert) term = !term;
    switch (connector) {
      case kOr: result = result || term; break;
      case kXor: result = (result != 0) != (term != 0); break;
      case kAnd: result = result && term; break;
      case kNone: result = term; break;
    }
    std::optional<std::string> next = reader.Next();
    if (!next) return mode == 1 ? -1 : result;
    if (EqualNoCase(*next, ".OR."))
      connector = kOr;
    else if (EqualNoCase(*next, ".XOR."))
      connector = kXor;
    else if (EqualNoCase(*next, ".AND."))
      connector = kAnd;
    else {
      if (mode == 1) reader.KeepRest(text);
      return result;
    }
  }
}

int EvaluateCondition(std::string& text, std::size_t& rest, bool& value) {
  std::string copy = text;
  const int r = EvaluateCondition(copy, 1);
  if (r < 0) return 2;
  value = r == 1;
  rest = text.size() - copy.size();
  return 0;
}

}  // namespace kesh
