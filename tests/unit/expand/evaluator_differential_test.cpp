// Random expressions evaluated twice: by the evaluator, and by a reference
// model on 128-bit integers (values scaled by 10^8) that is built together
// with the text. Both apply the same truncation and rounding rules, so the
// results must agree digit for digit, errors included.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/messages.h"
#include "expand/evaluator.h"

namespace kesh {
namespace {

using Int = __int128;
constexpr Int kScale = 100000000;                 // 10^8
constexpr Int kLimit = kScale * kScale * kScale;  // 10^24: 16 integer digits, 8 decimals

Int Abs(Int v) { return v < 0 ? -v : v; }

// A value of the model, or the error that ended the evaluation.
struct Value {
  Int v = 0;
  int error = 0;
};

Value Fail(int error) { return {0, error}; }

Value Checked(Int v) { return Abs(v) >= kLimit ? Fail(kOverflow) : Value{v, 0}; }

Value Multiply(Int a, Int b) {
  // |a|*|b| needs up to 48 digits: split each factor at 10^12.
  const Int split = 1000000000000;
  const Int ah = Abs(a) / split, al = Abs(a) % split, bh = Abs(b) / split, bl = Abs(b) % split;
  if (ah * bh >= kScale) return Fail(kOverflow);
  const Int product = ah * bh * split * split + (ah * bl + al * bh) * split + al * bl;
  const Int rounded = (product + kScale / 2) / kScale;
  if (rounded >= kLimit) return Fail(kOverflow);
  return {(a < 0) != (b < 0) ? -rounded : rounded, 0};
}

Value Divide(Int a, Int b) {
  if (b == 0) return Fail(kOverflow);
  const Int ninth = Abs(a) * 1000000000 / Abs(b);  // the quotient down to the 9th decimal
  const Int rounded = (ninth + 5) / 10;
  if (rounded >= kLimit) return Fail(kOverflow);
  return {(a < 0) != (b < 0) ? -rounded : rounded, 0};
}

Value Apply(char op, Value left, Value right) {
  if (left.error) return left;
  if (right.error) return right;
  const Int a = left.v, b = right.v;
  switch (op) {
    case '+': return Checked(a + b);
    case '-': return Checked(a - b);
    case '*': return Multiply(a, b);
    case '/': return Divide(a, b);
    case '\\': {
      Value q = Divide(a, b);
      if (!q.error) q.v -= q.v % kScale;
      return q;
    }
    case '%': {
      const Int dividend = a - a % kScale, divisor = b - b % kScale;
      if (divisor == 0) return Fail(kOverflow);
      Int r = dividend % divisor;  // C++ keeps the dividend's sign
      if (r != 0 && (r < 0) != (divisor < 0)) r += divisor;
      return {r, 0};
    }
    default: {  // power: the exponent's integer part as a signed 16-bit number
      const Int whole = Abs(b) / kScale % 65536;
      const long bits = static_cast<long>(b < 0 ? (65536 - whole) % 65536 : whole);
      const long count = bits >= 32768 ? bits - 65536 : bits;
      if (count < 0) return Fail(kSyntaxError);
      Value result{kScale, 0};
      if (count == 0) return result;
      result.v = a;
      for (long n = 1; n < count && result.v != 0; ++n) {
        result = Multiply(result.v, a);
        if (result.error) break;
      }
      return result;
    }
  }
}

// The model's result text: a dropped digit raises its left neighbour only
// when it is above 5 after its own right neighbour's increment.
std::string Render(Int value, int minDecimals, int maxDecimals) {
  Int magnitude = Abs(value);
  int carry = 0;
  for (int dropped = 0; dropped < 8 - maxDecimals; ++dropped) {
    carry = static_cast<int>(magnitude % 10) + carry > 5;
    magnitude /= 10;
  }
  magnitude += carry;
  Int unit = 1;
  for (int i = 0; i < maxDecimals; ++i) unit *= 10;
  if (magnitude >= kScale * kScale * unit) return "Overflow";
  Int whole = magnitude / unit, fraction = magnitude % unit;
  int decimals = maxDecimals;
  const int keep = std::min(minDecimals, maxDecimals);
  while (decimals > keep && fraction % 10 == 0) {
    fraction /= 10;
    --decimals;
  }
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
    whole /= 10;
  } while (whole != 0);
  if (decimals > 0) {
    std::string tail(static_cast<std::size_t>(decimals), '0');
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10)
      tail[static_cast<std::size_t>(i)] = static_cast<char>('0' + static_cast<int>(fraction % 10));
    digits += "." + tail;
  }
  return (value < 0 && magnitude != 0 ? "-" : "") + digits;
}

// Builds random text by the grammar and computes its model value alongside.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  Value Expression(std::string& text, int depth) {
    Value acc = Term(text, depth);
    for (int n = Pick(3); n > 0; --n) {
      const char op = Pick(2) ? '+' : '-';
      Space(text);
      text += op;
      acc = Apply(op, acc, Term(text, depth));
    }
    return acc;
  }

 private:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  void Space(std::string& text) {
    if (Pick(4) == 0) text += Pick(2) ? " " : "\t";
  }

  Value Term(std::string& text, int depth) {
    Value acc = Factor(text, depth, false);
    for (int n = Pick(3); n > 0; --n) {
      static const char* const kOps[] = {"*", "**", "/", "\\", "%"};
      const char* op = kOps[Pick(5)];
      Space(text);
      text += op;
      const bool power = op[1] == '*';
      acc = Apply(power ? '^' : op[0], acc, Factor(text, depth, power));
    }
    return acc;
  }

  Value Factor(std::string& text, int depth, bool exponent) {
    Space(text);
    const int sign = Pick(4);  // 0: "-", 1: "+", else none
    if (sign < 2) text += sign == 0 ? '-' : '+';
    Value value = Operand(text, depth, exponent);
    if (sign == 0) value.v = -value.v;
    if (sign == 1) value.v = Abs(value.v);
    return value;
  }

  Value Operand(std::string& text, int depth, bool exponent) {
    Space(text);
    if (depth < 4 && Pick(5) == 0) {
      text += '(';
      const Value inner = Expression(text, depth + 1);
      Space(text);
      text += ')';
      return inner;
    }
    return exponent && Pick(4) ? SmallInteger(text) : Number(text);
  }

  Value SmallInteger(std::string& text) {
    const int n = Pick(12);
    text += std::to_string(n);
    return {n * kScale, 0};
  }

  // Up to 16 integer and 8 fraction digits, sometimes with leading zeros, a
  // thousands separator, decimals past the eighth or one digit too many.
  Value Number(std::string& text) {
    const int shape = Pick(10);
    const int integerDigits = shape == 0 ? 17 : shape < 4 ? Pick(17) : 1 + Pick(4);
    const int fractionDigits = Pick(3) ? Pick(9) : 0;
    std::string integer, fraction;
    for (int i = 0; i < integerDigits; ++i) integer += static_cast<char>('0' + Pick(10));
    for (int i = 0; i < fractionDigits; ++i) fraction += static_cast<char>('0' + Pick(10));
    // Extra decimals only while the token stays within its 25 characters.
    if (fractionDigits == 8 && integerDigits < 15 && Pick(2)) fraction += std::to_string(Pick(100));
    if (integer.empty() && fraction.empty()) integer = "0";
    Int v = 0;
    for (char c : integer) v = v * 10 + (c - '0');
    for (int i = 0; i < 8; ++i)
      v = v * 10 + (i < static_cast<int>(fraction.size()) ? fraction[static_cast<std::size_t>(i)] - '0' : 0);
    std::string token = integer;
    if (!token.empty() && Pick(6) == 0)
      token.insert(static_cast<std::size_t>(Pick(static_cast<int>(token.size()) + 1)), ",");
    if (!fraction.empty() || Pick(8) == 0) token += "." + fraction;
    text += token;
    return integerDigits > 16 ? Fail(kOverflow) : Value{v, 0};
  }

  std::mt19937 random_;
};

TEST(EvaluatorDifferential, AgreesWithReferenceModel) {
  Generator generator(20261222);
  std::mt19937 precision(99);
  int overflows = 0, values = 0;
  for (int n = 0; n < 30000; ++n) {
    std::string text;
    const Value model = generator.Expression(text, 0);
    const int minDecimals = static_cast<int>(precision() % 9), maxDecimals = static_cast<int>(precision() % 9);
    std::string expected = model.error == kOverflow ? "Overflow"
                           : model.error            ? "Syntax error"
                                                    : Render(model.v, minDecimals, maxDecimals);
    if (expected == "Overflow")
      ++overflows;
    else
      ++values;
    std::string result;
    const int error = ComputeExpression(text, result, {minDecimals, maxDecimals, '.', ','});
    const std::string actual = error == kOverflow      ? "Overflow"
                               : error == kSyntaxError ? "Syntax error"
                               : error                 ? "error " + std::to_string(error)
                                                       : result;
    ASSERT_EQ(actual, expected) << text << " =" << minDecimals << "." << maxDecimals;
  }
  // The generator must reach both outcomes often enough to mean something.
  EXPECT_GT(overflows, 1000);
  EXPECT_GT(values, 10000);
}

}  // namespace
}  // namespace kesh
