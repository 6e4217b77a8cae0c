// ScanText: the shell's formatted-input engine.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/format.h"
#include "text/ascii.h"

namespace kesh {
namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case letters end a number
}

class Scanner {
 public:
  Scanner(std::string_view text, std::span<const ScanArg> args) : text_(text), args_(args) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }
  void SkipSpace() {
    while (!AtEnd() && IsSpace(Peek())) ++pos_;
  }
  std::size_t Consumed() const { return pos_; }

  // Copies characters while keep(c) holds, at most width of them.
  template <typename Keep>
  std::string_view Take(std::size_t width, Keep keep) {
    const std::size_t start = pos_;
    while (!AtEnd() && pos_ - start < width && keep(Peek())) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Reads a number: optional sign (decimal only) and digits. False when no digit was read.
  bool ReadNumber(unsigned base, std::size_t width, std::int64_t& value) {
    SkipSpace();
    std::size_t used = 0;
    bool negative = false;
    if (base == 10 && !AtEnd() && width > 0 && (Peek() == '+' || Peek() == '-')) {
      negative = Peek() == '-';
      ++pos_;
      ++used;
    }
    std::uint64_t magnitude = 0;
    bool digits = false, overflow = false;
    while (!AtEnd() && used < width) {
      const int d = base == 16 ? HexValue(Peek()) : (IsDigit(Peek()) ? Peek() - '0' : -1);
      if (d < 0) break;
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(d)) / base)
        overflow = true;
      else
        magnitude = magnitude * base + static_cast<unsigned>(d);
      digits = true;
      ++pos_;
      ++used;
    }
    if (!digits) return false;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (overflow || magnitude > kMax + (negative ? 1 : 0)) {
      value = negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    } else if (negative) {
      value = magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    } else {
      value = static_cast<std::int64_t>(magnitude);
    }
    return true;
  }

  const ScanArg* NextArg() { return next_ < args_.size() ? &args_[next_++] : nullptr; }

  bool MatchLiteral(char c) {
    if (AtEnd() || Peek() != c) return false;
    ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::span<const ScanArg> args_;
  std::size_t pos_ = 0;
  std::size_t next_ = 0;
};

// Stores into the next destination; an item without one is read but not counted.
// A number may go to a string (as decimal text); text never goes to a number.
int StoreNumber(const ScanArg* arg, std::int64_t value) {
  if (!arg) return 0;
  if (arg->kind == ScanArg::Kind::Number && arg->number)
    *arg->number = value;
  else if (arg->kind == ScanArg::Kind::String && arg->text)
    *arg->text = std::to_string(value);
  return 1;
}

int StoreText(const ScanArg* arg, std::string_view value) {
  if (!arg) return 0;
  if (arg->kind == ScanArg::Kind::String && arg->text) arg->text->assign(value);
  return 1;
}

// The set of a "%[" conversion: from just after "[" (and "^") to the first "]",
// or to the end of the format when there is none.
std::string_view ReadSet(std::string_view format, std::size_t& i) {
  const std::size_t close = format.find(']', i);
  const std::string_view set = format.substr(i, close == std::string_view::npos ? std::string_view::npos : close - i);
  i = close == std::string_view::npos ? format.size() : close + 1;
  return set;
}

}  // namespace

namespace {

// The parts of a conversion between "%" and its letter.
struct Spec {
  bool suppress = false;  // "*": read, but assign nothing
  std::size_t width = kUnlimited;
};

Spec ReadSpec(std::string_view format, std::size_t& i) {
  Spec spec;
  if (i < format.size() && format[i] == '*') {
    spec.suppress = true;
    ++i;
  }
  if (i < format.size() && IsDigit(format[i])) {
    spec.width = 0;
    while (i < format.size() && IsDigit(format[i])) {
      if (spec.width < kUnlimited / 10) spec.width = spec.width * 10 + static_cast<std::size_t>(format[i] - '0');
      ++i;
    }
  }
  while (i < format.size() && (format[i] == 'F' || format[i] == 'l')) ++i;
  return spec;
}

// One conversion of the input; false when the scan ends there.
bool Convert(Scanner& in, char conversion, std::string_view format, std::size_t& i, const Spec& spec, int& assigned) {
  switch (conversion) {
    case 's': {
      in.SkipSpace();
      if (in.AtEnd()) return false;
      const std::string_view word = in.Take(spec.width, [](char c) { return !IsSpace(c); });
      if (!spec.suppress) assigned += StoreText(in.NextArg(), word);
      return true;
    }
    case 'c': {
      const std::string_view chars = in.Take(spec.width == kUnlimited ? 1 : spec.width, [](char) { return true; });
      if (!spec.suppress) assigned += StoreText(in.NextArg(), chars);
      return true;
    }
    case '[': {
      const bool negate = i < format.size() && format[i] == '^';
      if (negate) ++i;
      const std::string_view set = ReadSet(format, i);
      const std::string_view run =
          in.Take(spec.width, [&](char c) { return (set.find(c) != std::string_view::npos) != negate; });
      if (!spec.suppress) assigned += StoreText(in.NextArg(), run);
      return true;
    }
    case 'd':
    case 'u':
    case 'x': {
      std::int64_t value = 0;
      if (!in.ReadNumber(conversion == 'x' ? 16 : 10, spec.width, value)) return false;
      if (!spec.suppress) assigned += StoreNumber(in.NextArg(), value);
      return true;
    }
    default:
      // Any other character after "%" ("%%" too) stands for itself.
      return in.MatchLiteral(conversion);
  }
}

}  // namespace

int ScanText(std::string_view text, std::string_view format, std::span<const ScanArg> args) {
  Scanner in(text, args);
  int assigned = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    const char f = format[i];
    if (IsSpace(f)) {
      in.SkipSpace();
      ++i;
      continue;
    }
    if (f != '%') {
      if (!in.MatchLiteral(f)) break;
      ++i;
      continue;
    }
    ++i;
    const Spec spec = ReadSpec(format, i);
    if (i >= format.size()) break;
    const char conversion = format[i++];
    if (conversion == 'n') {
      if (!spec.suppress) StoreNumber(in.NextArg(), static_cast<std::int64_t>(in.Consumed()));
      continue;
    }
    if (in.AtEnd() || !Convert(in, conversion, format, i, spec, assigned)) break;
  }
  return assigned;
}

}  // namespace kesh
