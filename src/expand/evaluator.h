// The exact decimal expression evaluator.
#pragma once
#include <string>
#include <string_view>

namespace kesh {

// Evaluates expression, optionally followed by "=" and a precision
// specification that overrides EvalMin and EvalMax for this call. On success
// result holds the formatted value (empty for an empty expression before "=")
// and the return is 0. On failure the error has been reported with the
// expression as its text, result holds the expression without its suffix, and
// the return is non-zero.
int EvaluateExpression(std::string_view expression, std::string& result);
// Reads "min.max", "min" or ".max" (SETDOS /F and the "=" suffix) into
// minDigits and maxDigits, each at most 8. Returns false, changing nothing
// but that limit, when text begins with neither a digit nor ".".
bool ParsePrecisionSpec(std::string_view text, int& minDigits, int& maxDigits);

// What an evaluation depends on besides its text.
struct EvaluationSettings {
  int minDecimals = 0, maxDecimals = 8;
  char decimalSeparator = '.', thousandsSeparator = ',';
};
// EvalMin, EvalMax and the country's separators in effect now.
EvaluationSettings CurrentEvaluationSettings();
// EvaluateExpression without the report: 0, or the error number.
int ComputeExpression(std::string_view expression, std::string& result, EvaluationSettings settings);

}  // namespace kesh
