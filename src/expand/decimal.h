// Exact fixed-point decimal numbers: a sign and 24 unpacked decimal digits,
// 16 before and 8 after the point. No binary floating point anywhere.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kesh {

inline constexpr int kIntegerDigits = 16;
inline constexpr int kFractionDigits = 8;
inline constexpr int kTotalDigits = kIntegerDigits + kFractionDigits;

struct DecimalValue {
  bool negative = false;
  // Most significant first; digits[15] is the units digit, digits[16] the first decimal.
  std::array<std::uint8_t, kTotalDigits> digits{};

  bool IsZero() const;
  void ClearFraction();
};

// The operations leave their result in acc and return 0, or the error number
// (kOverflow, kSyntaxError) that ends the evaluation; acc is then unspecified.
int Add(DecimalValue& acc, DecimalValue right);
int Subtract(DecimalValue& acc, DecimalValue right);
// Rounded at the 9th decimal (5 or more rounds the 8th up).
int Multiply(DecimalValue& acc, const DecimalValue& right);
// Developed to the 9th decimal and rounded like Multiply; a zero divisor is an overflow.
int Divide(DecimalValue& acc, const DecimalValue& right);
// The quotient of Divide with its decimals cleared.
int IntegerDivide(DecimalValue& acc, const DecimalValue& right);
// Integer remainder that carries the divisor's sign when it is not zero.
int Remainder(DecimalValue& acc, DecimalValue right);
// acc raised to the integer part of exponent (low 16 bits, signed); a negative
// exponent is a syntax error. Stops at the first multiplication that overflows.
int Power(DecimalValue& acc, const DecimalValue& exponent);

// Converts digits with at most one decimal separator (the scanner's number
// token); more than 16 integer digits is an overflow, decimals past the eighth
// are dropped.
int ParseDecimal(std::string_view token, char decimalSeparator, DecimalValue& value);

// The value as text with at most maxDecimals decimals (a dropped digit rounds
// its neighbour up only when it is greater than 5) and trailing zeros removed
// down to minDecimals. A rounding carry past the 16th integer digit is an overflow.
int FormatDecimal(DecimalValue value, int minDecimals, int maxDecimals, char decimalSeparator, std::string& text);

}  // namespace kesh
