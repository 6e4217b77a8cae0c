// FormatText: the shell's formatted-output engine.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/format.h"
#include "expand/dates.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// What ReadSpec collects between the "%" and the conversion letter. Width and precision lie within
// kMaxFieldWidth either way, so negating a width or casting it to size_t is sound.
struct Spec {
  char fill = ' ';
  int width = 0;       // negative: left-justified
  int precision = -1;  // -1: none
  bool group = false;  // "L": thousands separators
};

// Hands out the arguments strictly in order. One reader serves a whole FormatText call, so a "*"
// uses up an argument just as a conversion does. Past the end Next returns null rather than
// failing.
class ArgReader {
 public:
  explicit ArgReader(std::span<const FormatArg> args) : args_(args) {}
  const FormatArg* Next() { return next_ < args_.size() ? &args_[next_++] : nullptr; }
  // A string counts as 0 here but is still consumed, so later conversions keep their places.
  std::int64_t NextNumber() {
    const FormatArg* a = Next();
    return a && a->kind != FormatArg::Kind::String ? a->number : 0;
  }

 private:
  std::span<const FormatArg> args_;
  std::size_t next_ = 0;
};

int ClampWidth(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -kMaxFieldWidth, kMaxFieldWidth));
}

// A width or precision: digits or "*", with an optional "-" before it.
int ReadCount(std::string_view format, std::size_t& i, ArgReader& args) {
  bool negative = false;
  if (i < format.size() && format[i] == '-') {
    negative = true;
    ++i;
  }
  std::int64_t value = 0;
  if (i < format.size() && format[i] == '*') {
    // Clamped first: an argument of INT64_MIN cannot be negated.
    value = ClampWidth(args.NextNumber());
    ++i;
  } else {
    while (i < format.size() && IsDigit(format[i])) {
      // Once value exceeds the cap, further digits are read but not added, which keeps it from
      // overflowing: "99999" stops at 9999 and is then clamped to 4096.
      if (value <= kMaxFieldWidth) value = value * 10 + (format[i] - '0');
      ++i;
    }
  }
  return ClampWidth(negative ? -value : value);
}

// Digits of magnitude in the given base, most significant first.
void AppendDigits(std::string& out, std::uint64_t magnitude, unsigned base, bool group) {
  // Digits are produced lowest first and copied out backwards. A 64-bit value needs at most 20
  // decimal digits and 6 separators, well inside the buffer.
  std::array<char, 96> digits{};
  std::size_t n = 0;
  const char sep = group ? Country().thousandsSeparator : '\0';
  // The test comes last so that zero still yields one "0".
  do {
    // Separators take slots 3, 7, 11 and so on, counting themselves: 1234567 is stored as
    // "765,432,1" and comes out as "1,234,567" where the separator is a comma.
    if (group && n > 0 && n % 4 == 3) digits[n++] = sep;
    digits[n++] = "0123456789ABCDEF"[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  while (n > 0) out += digits[--n];
}

// The converted text of a number conversion (sign included).
std::string ConvertNumber(char conversion, std::int64_t value, bool group) {
  std::string text;
  if (conversion == 'd') {
    const bool negative = value < 0;
    // Negated as unsigned, because the magnitude of INT64_MIN does not fit in a signed 64-bit
    // value.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    if (negative) text += '-';
    AppendDigits(text, magnitude, 10, group);
    return text;
  }
  std::uint64_t bits = static_cast<std::uint64_t>(value);
  // With "x", -1 gives FFFFFFFF, while -2147483649 is below the 32-bit range and keeps all 64
  // bits.
  if (value < 0 && value >= std::numeric_limits<std::int32_t>::min()) bits &= 0xFFFFFFFFu;
  AppendDigits(text, bits, conversion == 'x' ? 16 : 10, group);
  return text;
}

// The view returned may point into scratch, so it must be used before scratch changes again. A
// string argument is passed through without a copy.
std::string_view StringOf(const FormatArg* a, std::string& scratch) {
  if (!a) return {};
  switch (a->kind) {
    case FormatArg::Kind::String: return a->text;
    case FormatArg::Kind::Char: scratch.assign(1, static_cast<char>(a->number)); return scratch;
    case FormatArg::Kind::Number: scratch = ConvertNumber('d', a->number, false); return scratch;
  }
  return {};
}

// Width is a minimum: longer text is written whole.
void AppendField(std::string& out, std::string_view text, const Spec& spec, bool number) {
  const std::size_t width = static_cast<std::size_t>(spec.width < 0 ? -spec.width : spec.width);
  const std::size_t pad = width > text.size() ? width - text.size() : 0;
  if (spec.width < 0) {
    // Fill after the text; zeros after a number would change its value.
    out += text;
    out.append(pad, number ? ' ' : spec.fill);
    return;
  }
  // The padding was counted with the sign included, so -42 in "%06d" gets three zeros and becomes
  // "-00042".
  if (number && spec.fill == '0' && !text.empty() && text[0] == '-') {
    // The zeros go between the sign and the digits.
    out += '-';
    text.remove_prefix(1);
  }
  out.append(pad, spec.fill);
  out += text;
}

// The order of reading fixes the order of arguments: "%*.*s" takes width, precision, then the
// text. A "0" sets the fill only before the "-"; in "%-05d" it is just a leading digit of the
// width.
Spec ReadSpec(std::string_view format, std::size_t& i, ArgReader& reader) {
  Spec spec;
  if (i < format.size() && format[i] == '0') {
    spec.fill = '0';
    ++i;
  }
  spec.width = ReadCount(format, i, reader);
  if (i < format.size() && format[i] == '.') {
    ++i;
    // A bare "." gives precision 0, which cuts a string to nothing; a negative precision acts as
    // none.
    spec.precision = ReadCount(format, i, reader);
  }
  while (i < format.size() && (format[i] == 'F' || format[i] == 'l' || format[i] == 'L')) {
    if (format[i] == 'L') spec.group = true;
    ++i;
  }
  return spec;
}

void AppendConversion(std::string& out, char conversion, const Spec& spec, ArgReader& reader, std::string& scratch) {
  switch (conversion) {
    case 's': {
      std::string_view text = StringOf(reader.Next(), scratch);
      // Precision applies only to this conversion; the numeric ones ignore it.
      if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
        text = text.substr(0, static_cast<std::size_t>(spec.precision));
      AppendField(out, text, spec, false);
      break;
    }
    case 'd':
    case 'u':
    case 'x': {
      const FormatArg* a = reader.Next();
      // A string given to a numeric conversion is written as text, so a zero fill goes in front of
      // any "-" it starts with.
      if (a && a->kind == FormatArg::Kind::String) {
        AppendField(out, a->text, spec, false);
      } else {
        AppendField(out, ConvertNumber(conversion, a ? a->number : 0, spec.group), spec, true);
      }
      break;
    }
    // Width and fill are not applied here, and a missing argument or empty string adds nothing.
    case 'c': {
      const FormatArg* a = reader.Next();
      if (!a) break;
      if (a->kind != FormatArg::Kind::String)
        out += static_cast<char>(a->number);
      else if (!a->text.empty())
        out += a->text[0];
      break;
    }
    // Takes no argument, though a "*" before it has already used one.
    default: out += conversion; break;
  }
}

}  // namespace

// String arguments must not view out itself, since appending can move its storage.
std::size_t FormatText(std::string& out, std::string_view format, std::span<const FormatArg> args) {
  const std::size_t start = out.size();
  ArgReader reader(args);
  std::string scratch;
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t literal = format.find('%', i);
    if (literal != i) {
      out.append(format.substr(i, literal == std::string_view::npos ? std::string_view::npos : literal - i));
      if (literal == std::string_view::npos) break;
      i = literal;
    }
    ++i;  // the "%"
    // ReadSpec leaves i on the conversion letter, or at the end of the format.
    const Spec spec = ReadSpec(format, i, reader);
    if (i >= format.size()) break;  // an unfinished conversion at the end writes nothing
    AppendConversion(out, format[i++], spec, reader, scratch);
  }
  return out.size() - start;
}

}  // namespace kesh
