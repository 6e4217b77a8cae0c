// The arithmetic expression evaluator: a scanner and a recursive descent over
// three levels (sums, products, signed operands) on exact decimal values.
#include "expand/evaluator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "config/options.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "expand/decimal.h"

namespace kesh {

namespace {

// Operators by index: the position of their first match in this text.
constexpr std::string_view kOperators = "+-**/\\%()";
enum Operator {
  kPlus = 0,
  kMinus = 1,
  kTimes = 2,
  kPower = 3,
  kDivide = 4,
  kIntDivide = 5,
  kModulo = 6,
  kOpen = 7,
  kClose = 8
};

constexpr std::size_t kMaxTokenLength = 25;
// Nesting of parentheses; deeper than any expression that fits a line.
constexpr int kMaxNesting = 1024;

// Ends an evaluation wherever in the recursion the error arises.
struct EvaluationError {
  int number;
};

class Evaluator {
 public:
  Evaluator(std::string_view text, char decimalSeparator, char thousandsSeparator)
      : text_(text), decimal_(decimalSeparator), thousands_(thousandsSeparator) {}

  DecimalValue Run() {
    Next();
    if (kind_ == Kind::None && length_ == 0) throw EvaluationError{kNoExpression};
    return Expression();
  }

 private:
  enum class Kind { None, Operator, Number };

  void Next() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    kind_ = Kind::None;
    length_ = 0;
    tooLong_ = false;
    bool digit = false, point = false;
    // The whole number is read, whatever its length: of the digits past the
    // stored 25 characters only integer digits matter (as an overflow); the
    // decimals there are dropped anyway.
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c >= '0' && c <= '9') {
        digit = true;
        if (length_ == kMaxTokenLength) {
          if (!point) tooLong_ = true;
          ++pos_;
          continue;
        }
      } else if (c == decimal_) {
        if (length_ == kMaxTokenLength) {
          if (point) return;
          point = true;
          ++pos_;
          continue;
        }
        if (point) return;  // a second separator: kind none, text remains
        point = true;
      } else if (c == thousands_) {
        ++pos_;
        continue;
      } else {
        break;
      }
      token_[length_++] = c;
      ++pos_;
    }
    if (digit) {
      kind_ = Kind::Number;
      return;
    }
    if (pos_ >= text_.size()) return;
    const std::size_t found = kOperators.find(text_[pos_]);
    if (found == std::string_view::npos) return;
    kind_ = Kind::Operator;
    op_ = static_cast<int>(found);
    ++pos_;
    if (op_ == kTimes && pos_ < text_.size() && text_[pos_] == '*') {
      op_ = kPower;
      ++pos_;
    }
  }

  bool IsOperator(int first, int last) const { return kind_ == Kind::Operator && op_ >= first && op_ <= last; }

  static void Check(int error) {
    if (error) throw EvaluationError{error};
  }

  DecimalValue Expression() {
    DecimalValue acc = Term();
    while (IsOperator(kPlus, kMinus)) {
      const int op = op_;
      Next();
      const DecimalValue right = Term();
      Check(op == kPlus ? Add(acc, right) : Subtract(acc, right));
    }
    return acc;
  }

  DecimalValue Term() {
    DecimalValue acc = Factor();
    while (IsOperator(kTimes, kModulo)) {
      const int op = op_;
      Next();
      const DecimalValue right = Factor();
      switch (op) {
        case kTimes: Check(Multiply(acc, right)); break;
        case kPower: Check(Power(acc, right)); break;
        case kDivide: Check(Divide(acc, right)); break;
        case kIntDivide: Check(IntegerDivide(acc, right)); break;
        default: Check(Remainder(acc, right)); break;
      }
    }
    return acc;
  }

  // A sign applies to the operand alone: a second sign is not unary.
  DecimalValue Factor() {
    int sign = -1;
    if (IsOperator(kPlus, kMinus)) {
      sign = op_;
      Next();
    }
    DecimalValue value = Operand();
    if (sign == kPlus) value.negative = false;
    if (sign == kMinus) value.negative = !value.negative;
    return value;
  }

  DecimalValue Operand() {
    DecimalValue value;  // a missing operand counts as zero
    if (IsOperator(kOpen, kOpen)) {
      if (++depth_ > kMaxNesting) throw EvaluationError{kStackOverflow};
      Next();
      value = Expression();
      if (!IsOperator(kClose, kClose)) throw EvaluationError{kUnbalancedParentheses};
      --depth_;
      Next();
    } else if (kind_ == Kind::Number) {
      if (tooLong_) throw EvaluationError{kOverflow};
      Check(ParseDecimal(std::string_view(token_.data(), length_), decimal_, value));
      Next();
    }
    if (kind_ == Kind::None && pos_ < text_.size()) throw EvaluationError{kSyntaxError};
    return value;
  }

  std::string_view text_;
  char decimal_, thousands_;
  std::size_t pos_ = 0;
  Kind kind_ = Kind::None;
  int op_ = 0;
  std::array<char, kMaxTokenLength> token_{};
  std::size_t length_ = 0;
  bool tooLong_ = false;  // integer digits past the stored characters
  int depth_ = 0;
};

// "%u": optional blanks and sign, digits; false when no digit was read. A
// negative or huge number reads as a large one (it is clamped to 8 later).
bool ReadUnsigned(std::string_view text, std::size_t& pos, int& value) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  const std::size_t start = pos;
  long long number = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    number = std::min(number * 10 + (text[pos] - '0'), 1000000LL);
    ++pos;
  }
  if (pos == start) return false;
  value = negative && number != 0 ? 1000000 : static_cast<int>(number);
  return true;
}

// The common expression of a counting loop, whole numbers added and
// subtracted ("%i + 1"), worked out in machine integers: blanks, operands of
// at most 15 digits with at most one sign each, "+" and "-" between them.
// Nothing for anything else, or for a sum that leaves the evaluator's 16
// integer digits on the way (the evaluator then reads it and reports).
std::optional<long long> PlainIntegerSum(std::string_view text) {
  constexpr std::size_t kMaxDigits = 15;
  constexpr long long kLimit = 10'000'000'000'000'000;
  constexpr int kMaxOperands = 64;
  long long sum = 0;
  int operands = 0;
  bool subtract = false;
  std::size_t i = 0;
  const auto blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  for (;;) {
    blanks();
    bool negative = subtract;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') negative = !negative;
      ++i;
      blanks();
    }
    const std::size_t start = i;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < kMaxDigits)
      value = value * 10 + (text[i++] - '0');
    if (i == start || (i < text.size() && text[i] >= '0' && text[i] <= '9') || ++operands > kMaxOperands)
      return std::nullopt;
    sum += negative ? -value : value;
    if (sum >= kLimit || sum <= -kLimit) return std::nullopt;  // the evaluator's overflow
    blanks();
    if (i == text.size()) return sum;
    if (text[i] != '+' && text[i] != '-') return std::nullopt;
    subtract = text[i++] == '-';
  }
}

}  // namespace

bool ParsePrecisionSpec(std::string_view text, int& minDigits, int& maxDigits) {
  bool parsed = false;
  std::size_t pos = 0;
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
    parsed = ReadUnsigned(text, pos, minDigits);
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      ReadUnsigned(text, pos, maxDigits);
    }
  } else if (!text.empty() && text[0] == '.') {
    parsed = true;
    ++pos;
    ReadUnsigned(text, pos, maxDigits);
  }
  minDigits = std::min(minDigits, kFractionDigits);
  maxDigits = std::min(maxDigits, kFractionDigits);
  return parsed;
}

EvaluationSettings CurrentEvaluationSettings() {
  const os::CountryInfo& country = Country();
  return {std::min<int>(Options().EvalMin, kFractionDigits), std::min<int>(Options().EvalMax, kFractionDigits),
          country.decimalSeparator, country.thousandsSeparator};
}

int ComputeExpression(std::string_view expression, std::string& result, EvaluationSettings settings) {
  const std::size_t equals = expression.find('=');
  const std::string_view body = expression.substr(0, equals);
  if (equals != std::string_view::npos) {
    ParsePrecisionSpec(expression.substr(equals + 1), settings.minDecimals, settings.maxDecimals);
    if (body.empty()) {
      result.clear();
      return 0;
    }
  }
  if (const auto sum = PlainIntegerSum(body)) {
    std::array<char, 24> digits{};
    const auto [last, error] = std::to_chars(digits.data(), digits.data() + digits.size(), *sum);
    result.assign(digits.data(), static_cast<std::size_t>(last - digits.data()));
    const int decimals = std::clamp(settings.minDecimals, 0, std::clamp(settings.maxDecimals, 0, kFractionDigits));
    if (decimals > 0) result.append(1, settings.decimalSeparator).append(static_cast<std::size_t>(decimals), '0');
    return 0;
  }
  int error = 0;
  try {
    const DecimalValue value = Evaluator(body, settings.decimalSeparator, settings.thousandsSeparator).Run();
    error = FormatDecimal(value, settings.minDecimals, settings.maxDecimals, settings.decimalSeparator, result);
  } catch (const EvaluationError& failure) {
    error = failure.number;
  }
  if (error) result.assign(body);
  return error;
}

int EvaluateExpression(std::string_view expression, std::string& result) {
  const int error = ComputeExpression(expression, result, CurrentEvaluationSettings());
  return error ? ReportError(error, expression.substr(0, expression.find('='))) : 0;
}

}  // namespace kesh
