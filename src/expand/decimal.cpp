// Sign-and-magnitude arithmetic on unpacked decimal digits.
#include "expand/decimal.h"

#include <algorithm>
#include <span>

#include "core/messages.h"

namespace kesh {

namespace {

constexpr int kUnits = kIntegerDigits - 1;  // index of the units digit

// Adds one at index from, carrying leftwards; returns the carry out of index 0.
template <typename Digits>
bool CarryUp(Digits& digits, int from) {
  for (int k = from; k >= 0; --k) {
    if (++digits[static_cast<std::size_t>(k)] <= 9) return false;
    digits[static_cast<std::size_t>(k)] = 0;
  }
  return true;
}

// a += b on magnitudes; returns the carry out of the first digit.
bool AddMagnitudes(DecimalValue& a, const DecimalValue& b) {
  int carry = 0;
  for (int k = kTotalDigits - 1; k >= 0; --k) {
    const auto i = static_cast<std::size_t>(k);
    int sum = a.digits[i] + b.digits[i] + carry;
    carry = sum >= 10;
    if (carry) sum -= 10;
    a.digits[i] = static_cast<std::uint8_t>(sum);
  }
  return carry != 0;
}

// a -= b on magnitudes; returns whether a borrow remained (b was larger).
bool SubtractMagnitudes(std::array<std::uint8_t, kTotalDigits>& a, const std::array<std::uint8_t, kTotalDigits>& b) {
  int borrow = 0;
  for (std::size_t k = a.size(); k-- > 0;) {
    int diff = a[k] - b[k] - borrow;
    borrow = diff < 0;
    if (borrow) diff += 10;
    a[k] = static_cast<std::uint8_t>(diff);
  }
  return borrow != 0;
}

// Replaces a ten's-complemented difference by its magnitude.
void TensComplement(DecimalValue& a) {
  DecimalValue zero;
  SubtractMagnitudes(zero.digits, a.digits);
  a.digits = zero.digits;
}

// The digits read as one whole number.
unsigned __int128 WholeNumber(std::span<const std::uint8_t> digits) {
  unsigned __int128 n = 0;
  for (std::uint8_t d : digits) n = n * 10 + d;
  return n;
}

// Divides the digit sequence by divisor (both magnitudes read as whole
// numbers), one quotient digit per dividend digit by repeated subtraction.
// Returns the remainder. The running remainder stays below the divisor, so
// both fit a 128-bit work area.
unsigned __int128 LongDivide(std::span<const std::uint8_t> dividend, const DecimalValue& divisor,
                             std::span<std::uint8_t> quotient) {
  const unsigned __int128 by = WholeNumber(divisor.digits);
  unsigned __int128 remainder = 0;
  std::size_t i = 0;
  for (; i < dividend.size() && dividend[i] == 0; ++i) quotient[i] = 0;
  for (; i < dividend.size(); ++i) {
    remainder = remainder * 10 + dividend[i];
    std::uint8_t digit = 0;
    while (remainder >= by) {
      remainder -= by;
      ++digit;
    }
    quotient[i] = digit;
  }
  return remainder;
}

// Index range [first, last) of the digits that are not zero.
std::pair<std::size_t, std::size_t> SignificantRange(const DecimalValue& value) {
  std::size_t first = 0, last = value.digits.size();
  while (first < last && value.digits[first] == 0) ++first;
  while (last > first && value.digits[last - 1] == 0) --last;
  return {first, last};
}

}  // namespace

bool DecimalValue::IsZero() const {
  return std::ranges::all_of(digits, [](std::uint8_t d) { return d == 0; });
}

void DecimalValue::ClearFraction() { std::fill(digits.begin() + kIntegerDigits, digits.end(), std::uint8_t{0}); }

int Add(DecimalValue& acc, DecimalValue right) {
  if (acc.negative == right.negative) return AddMagnitudes(acc, right) ? kOverflow : 0;
  if (acc.negative) std::swap(acc, right);
  const bool borrowed = SubtractMagnitudes(acc.digits, right.digits);
  if (borrowed) TensComplement(acc);
  acc.negative = borrowed;
  return 0;
}

int Subtract(DecimalValue& acc, DecimalValue right) {
  right.negative = !right.negative;
  return Add(acc, right);
}

int Multiply(DecimalValue& acc, const DecimalValue& right) {
  // The exact product: 32 integer digits and 16 decimals. Digit i of one
  // factor times digit j of the other lands at i + j + 1.
  std::array<std::uint32_t, 2 * kTotalDigits> product{};
  const auto [accFirst, accLast] = SignificantRange(acc);
  const auto [rightFirst, rightLast] = SignificantRange(right);
  for (std::size_t i = accFirst; i < accLast; ++i) {
    const std::uint32_t a = acc.digits[i];
    if (a == 0) continue;
    for (std::size_t j = rightFirst; j < rightLast; ++j) product[i + j + 1] += a * right.digits[j];
  }
  for (std::size_t k = product.size() - 1; k > 0; --k) {
    product[k - 1] += product[k] / 10;
    product[k] %= 10;
  }
  constexpr int kEighthDecimal = 2 * kIntegerDigits + kFractionDigits - 1;
  if (product[kEighthDecimal + 1] >= 5 && CarryUp(product, kEighthDecimal)) return kOverflow;
  if (std::any_of(product.begin(), product.begin() + kIntegerDigits, [](std::uint32_t d) { return d != 0; }))
    return kOverflow;
  for (std::size_t k = 0; k < acc.digits.size(); ++k)
    acc.digits[k] = static_cast<std::uint8_t>(product[k + kIntegerDigits]);
  acc.negative = acc.negative != right.negative;
  return 0;
}

int Divide(DecimalValue& acc, const DecimalValue& right) {
  if (right.IsZero()) return kOverflow;
  // The dividend scaled by 10^9 gives a quotient down to the 9th decimal:
  // 24 integer digits (the first 8 must stay zero) and 9 decimals.
  constexpr std::size_t kLength = kTotalDigits + kFractionDigits + 1;
  std::array<std::uint8_t, kLength> dividend{};
  std::copy(acc.digits.begin(), acc.digits.end(), dividend.begin());
  std::array<std::uint8_t, kLength> quotient{};
  LongDivide(dividend, right, quotient);
  constexpr int kEighthDecimal = static_cast<int>(kLength) - 2;
  if (quotient[kLength - 1] >= 5 && CarryUp(quotient, kEighthDecimal)) return kOverflow;
  constexpr std::size_t kExcess = kLength - 1 - kTotalDigits;
  if (std::any_of(quotient.begin(), quotient.begin() + kExcess, [](std::uint8_t d) { return d != 0; }))
    return kOverflow;
  std::copy(quotient.begin() + kExcess, quotient.end() - 1, acc.digits.begin());
  acc.negative = acc.negative != right.negative;
  return 0;
}

int IntegerDivide(DecimalValue& acc, const DecimalValue& right) {
  const int error = Divide(acc, right);
  acc.ClearFraction();
  return error;
}

int Remainder(DecimalValue& acc, DecimalValue right) {
  acc.ClearFraction();
  right.ClearFraction();
  if (right.IsZero()) return kOverflow;
  // Both are whole numbers at the same scale, so the remainder of the digit
  // sequences is the remainder itself, already in place.
  std::array<std::uint8_t, kTotalDigits> quotient{};
  unsigned __int128 remainder = LongDivide(acc.digits, right, quotient);
  for (std::size_t k = acc.digits.size(); k-- > 0; remainder /= 10)
    acc.digits[k] = static_cast<std::uint8_t>(remainder % 10);
  if (!acc.IsZero() && acc.negative != right.negative) return Add(acc, right);
  return 0;
}

int Power(DecimalValue& acc, const DecimalValue& exponent) {
  // The integer part with its sign, as a signed 16-bit number.
  std::uint16_t bits = 0;
  for (int k = 0; k <= kUnits; ++k)
    bits = static_cast<std::uint16_t>(bits * 10 + exponent.digits[static_cast<std::size_t>(k)]);
  if (exponent.negative) bits = static_cast<std::uint16_t>(-bits);
  const auto count = static_cast<std::int16_t>(bits);
  if (count < 0) return kSyntaxError;
  if (count == 0) {
    acc = DecimalValue{};
    acc.digits[kUnits] = 1;
    return 0;
  }
  const DecimalValue base = acc;
  for (int n = 1; n < count; ++n) {
    if (const int error = Multiply(acc, base)) return error;
    if (acc.IsZero()) break;  // stays zero (its sign is never shown)
  }
  return 0;
}

int ParseDecimal(std::string_view token, char decimalSeparator, DecimalValue& value) {
  value = DecimalValue{};
  const std::size_t point = std::min(token.find(decimalSeparator), token.size());
  if (point > static_cast<std::size_t>(kIntegerDigits)) return kOverflow;
  std::size_t at = static_cast<std::size_t>(kIntegerDigits) - point;
  for (std::size_t i = 0; i < point; ++i) value.digits[at++] = static_cast<std::uint8_t>(token[i] - '0');
  for (std::size_t i = point + 1; i < token.size() && at < value.digits.size(); ++i)
    value.digits[at++] = static_cast<std::uint8_t>(token[i] - '0');
  return 0;
}

int FormatDecimal(DecimalValue value, int minDecimals, int maxDecimals, char decimalSeparator, std::string& text) {
  maxDecimals = std::clamp(maxDecimals, 0, kFractionDigits);
  minDecimals = std::clamp(minDecimals, 0, maxDecimals);
  // Rounding from the right: a dropped digit above 5 raises its left
  // neighbour; a kept digit that went past 9 carries.
  std::array<int, kTotalDigits + 1> work{};
  std::copy(value.digits.begin(), value.digits.end(), work.begin());
  const int kept = kIntegerDigits + maxDecimals;  // digits 0 .. kept-1 are shown
  for (int k = kTotalDigits - 1; k >= 0; --k) {
    int& next = work[static_cast<std::size_t>(k + 1)];
    if (k + 1 >= kept) {
      if (next > 5) ++work[static_cast<std::size_t>(k)];
    } else if (next > 9) {
      next = 0;
      ++work[static_cast<std::size_t>(k)];
    }
  }
  if (work[0] > 9) return kOverflow;

  int decimals = maxDecimals;
  while (decimals > minDecimals && work[static_cast<std::size_t>(kIntegerDigits + decimals - 1)] == 0) --decimals;
  int first = 0;
  while (first < kUnits && work[static_cast<std::size_t>(first)] == 0) ++first;
  const int last = kIntegerDigits + decimals;
  const bool shownZero = std::all_of(work.begin() + first, work.begin() + last, [](int d) { return d == 0; });

  text.clear();
  if (value.negative && !shownZero) text += '-';
  for (int k = first; k < last; ++k) {
    if (k == kIntegerDigits) text += decimalSeparator;
    text += static_cast<char>('0' + work[static_cast<std::size_t>(k)]);
  }
  return 0;
}

}  // namespace kesh
