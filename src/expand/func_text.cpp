// Variable functions on text: @alias, @ascii, @char, @comma, @format, @index,
// @instr, @int, @len, @lower, @numeric, @repeat, @substr, @trim, @upper.
#include <algorithm>
#include <string>

#include "config/options.h"
#include "core/format.h"
#include "expand/dates.h"
#include "expand/expand.h"
#include "expand/functions.h"
#include "lists/lists.h"
#include "text/ascii.h"

namespace kesh::functions {
namespace {

// Serves twice: as the length @substr uses when none is given, and as the bound Piece clamps
// lengths to.
constexpr std::int64_t kDefaultLength = 32767;

// Folds only a to z; other bytes, including those of accented letters, compare exactly.
char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The piece of @substr and @instr. A length of 0 or less counts the start
// from the last character backwards.
std::string Piece(std::string_view text, std::int64_t start, std::int64_t length) {
  const auto size = static_cast<std::int64_t>(text.size());
  // Clamped before the sign is examined, because negating the smallest 64-bit value below would
  // overflow.
  length = std::clamp<std::int64_t>(length, -kDefaultLength - 1, kDefaultLength);
  std::int64_t from;
  if (length > 0) {
    // A start past the end becomes the end itself, where substr gives an empty string; any larger
    // position would make it throw.
    from = std::min(start, size);
  } else {
    length = -length;
    // Start 0 is the last character. For "abcdef" with start 1 and length -2, from is 6 - 1 - 1 =
    // 4 and the piece is "ef". A start that reaches the first character or beyond gives 0, which
    // also covers empty text. Callers reject a negative start beforehand.
    from = start >= size - 1 ? 0 : size - 1 - start;
  }
  return std::string(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(std::min(length, size))));
}

// Splits "text1,text2" at the first comma outside quotes; false when there is
// no comma or nothing after it.
bool SplitAtComma(std::string_view argument, std::string_view& first, std::string_view& rest) {
  const std::size_t comma = FindArgumentComma(argument);
  if (comma == std::string_view::npos || comma + 1 >= argument.size()) return false;
  first = argument.substr(0, comma);
  rest = argument.substr(comma + 1);
  return true;
}

}  // namespace

int Alias(Call& call) {
  const std::optional<std::string> value = FindAlias(TrimBlanks(call.argument));
  // Cut to the limit CallVariableFunction enforces, so a long alias is shortened instead of
  // failing with kCommandLineTooLong. An unknown alias leaves the result empty and is no error.
  if (value) call.result = value->substr(0, kResultMax);
  return 0;
}

int Ascii(Call& call) {
  std::string text(call.argument);
  // Only an escape at the very start matters, since just the first character is reported.
  if (!text.empty() && text[0] == Options().EscapeChar) TranslateEscapeAt(text, 0);
  // The cast to unsigned char gives bytes above 127 their value from 128 to 255; a plain char
  // could turn them negative. Empty text gives 0.
  call.result = std::to_string(text.empty() ? 0 : static_cast<unsigned char>(text[0]));
  return 0;
}

int Char(Call& call) {
  // Keeps the low 8 bits: 321 becomes 65, which is "A", while 256 becomes 0. Text without a number
  // also counts as 0.
  const auto code = static_cast<unsigned char>(ScanNumber(call.argument).value_or(0) & 0xFF);
  // A NUL would end the command line it is inserted into: it gives nothing.
  if (code != 0) call.result = std::string(1, static_cast<char>(code));
  return 0;
}

int Comma(Call& call) {
  std::string text(call.argument);
  std::size_t end = 0;
  while (end < text.size() && IsDigit(text[end])) ++end;
  const char separator = Country().thousandsSeparator;
  // Works from the right end of the leading digits, so an insertion never shifts a position still
  // to be handled. "1234567" gets separators at 4 and then at 1, giving "1,234,567" where the
  // separator is a comma. Whatever follows the digits is kept, and text that starts with a sign
  // has no leading digits and stays as it is.
  for (std::size_t at = end; at > 3; at -= 3) text.insert(at - 3, 1, separator);
  call.result = std::move(text);
  return 0;
}

int FormatField(Call& call) {
  std::string_view format, text;
  if (!SplitAtComma(call.argument, format, text)) return kInvalidParameter;
  // Only flags, width and precision: the format takes no further arguments.
  if (format.find_first_not_of("-0123456789.") != std::string_view::npos) return kInvalidParameter;
  // A format of "-10" becomes "%-10s". The check above keeps out letters and "%", so the text
  // stays the one argument needed.
  call.result = Format("%" + std::string(format) + "s", text);
  return 0;
}

int Index(Call& call) {
  std::string_view first, second;
  if (!SplitAtComma(call.argument, first, second)) return kInvalidParameter;
  std::string haystack(first), needle(second);
  // Escapes are translated after the split, so a character they produce cannot act as the
  // separating comma.
  TranslateEscapes(haystack);
  TranslateEscapes(needle);
  const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                                 [](char a, char b) { return FoldCase(a) == FoldCase(b); });
  // An empty needle matches at 0 even in an empty haystack, where begin and end are the same
  // position; without the needle test that case would read as -1.
  call.result = found == haystack.end() && !needle.empty() ? "-1" : std::to_string(found - haystack.begin());
  return 0;
}

int Instr(Call& call) {
  std::int64_t start = 0, length = 0, textAt = -1;
  // textAt keeps its -1 when the scan does not get past the second comma; the text is then taken
  // as empty, and so is the result.
  if (Scan(call.argument, "%d ,%d ,%n", &start, &length, &textAt) < 2 || start < 0) return kInvalidParameter;
  const std::string_view text = textAt >= 0 ? call.argument.substr(static_cast<std::size_t>(textAt)) : "";
  call.result = Piece(text, start, length);
  return 0;
}

int ScanSubstrNumbers(std::string_view text, std::int64_t& start, std::int64_t& length) {
  // Plain digits ("2" or "2,3", at most 9 digits each) read as the scan reads
  // them, without the scanner.
  const auto digits = [&](std::size_t from) {
    // Counting stops at 10, which stands for "ten or more" and sends the text to the scanner. Nine
    // digits at most also keep value far from overflow.
    std::size_t i = from;
    while (i < text.size() && i - from < 10 && IsDigit(text[i])) ++i;
    return i - from;
  };
  const auto value = [&](std::size_t from, std::size_t count) {
    std::int64_t v = 0;
    for (std::size_t i = from; i < from + count; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const std::size_t first = digits(0);
  if (first > 0 && first < 10) {
    // The short path is taken only when the digits use up the whole text. "2,3" is read here,
    // while "2, 3" or "-1" goes to Scan. With a start alone, length is left untouched.
    if (first == text.size()) {
      start = value(0, first);
      return 1;
    }
    const std::size_t second = text[first] == ',' ? digits(first + 1) : 0;
    if (second > 0 && second < 10 && first + 1 + second == text.size()) {
      start = value(0, first);
      length = value(first + 1, second);
      return 2;
    }
  }
  return Scan(text, "%d ,%d", &start, &length);
}

int Substr(Call& call) {
  const std::size_t comma = FindArgumentComma(call.argument);
  if (comma == std::string_view::npos) return kInvalidParameter;
  // The length set here survives when only a start is given: "abcdef,2" gives "cdef".
  std::int64_t start = 0, length = kDefaultLength;
  if (ScanSubstrNumbers(call.argument.substr(comma + 1), start, length) < 1 || start < 0) return kInvalidParameter;
  call.result = Piece(call.argument.substr(0, comma), start, length);
  return 0;
}

int Int(Call& call) {
  const std::string_view text = call.argument;
  const char thousands = Country().thousandsSeparator;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    // A sign is copied only when a digit follows it directly, so "-5.7" gives "-5" but "-.5" gives
    // an empty result.
    if (text.size() > 1 && IsDigit(text[1])) call.result += text[0];
    i = 1;
  }
  while (i < text.size() && (IsDigit(text[i]) || text[i] == ' ' || text[i] == thousands)) call.result += text[i++];
  return 0;
}

int Len(Call& call) {
  // Counts bytes, so a character that takes several bytes in UTF-8 adds more than 1.
  call.result = std::to_string(call.argument.size());
  return 0;
}

int Lower(Call& call) {
  call.result = call.argument;
  for (char& c : call.result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return 0;
}

// Through the country case map, which touches only A to Z under UTF-8.
int Upper(Call& call) {
  call.result = call.argument;
  for (char& c : call.result) c = ListUpper(c);
  return 0;
}

int Numeric(Call& call) {
  const std::string_view text = call.argument;
  const os::CountryInfo& country = Country();
  // The first character has its own rule: a sign may stand only there, and a separator may not.
  // With a comma for thousands and a point for decimals, "-1,234.5" gives 1 and ".5" gives 0.
  // Empty text gives 0.
  bool numeric = !text.empty() && (IsDigit(text[0]) || text[0] == '+' || text[0] == '-');
  for (std::size_t i = 1; numeric && i < text.size(); ++i)
    numeric = IsDigit(text[i]) || text[i] == country.thousandsSeparator || text[i] == country.decimalSeparator;
  call.result = numeric ? "1" : "0";
  return 0;
}

int Repeat(Call& call) {
  std::string character;
  std::int64_t count = 0;
  const int read = Scan(call.argument, "%c ,%u", &character, &count);
  // The count is judged only when one was read; with a character alone the call succeeds and the
  // result stays empty.
  if (read < 1 || (read == 2 && (count < 0 || count > 255))) return kInvalidParameter;
  if (read == 2) call.result.assign(static_cast<std::size_t>(count), character[0]);
  return 0;
}

int Trim(Call& call) {
  call.result = TrimBlanks(call.argument);
  return 0;
}

}  // namespace kesh::functions
