// The exact decimal expression evaluator.
#pragma once
#include <string>
#include <string_view>

namespace kesh {

// Evaluates expression; on success result holds the formatted value and the
// return is 0. On failure the error has been reported (with the expression)
// and the return is non-zero.
int EvaluateExpression(std::string_view expression, std::string& result);
// Parses "min.max" of SETDOS /F and the "=min.max" suffix; false when invalid.
bool ParsePrecisionSpec(std::string_view text, int& minDigits, int& maxDigits);

}  // namespace kesh
