// Feeds arbitrary bytes to the evaluator: it must answer with a result or an
// error number, never crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expand/evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the country's separators and the precision.
  const std::uint8_t setup = data[0];
  kesh::EvaluationSettings settings;
  settings.minDecimals = setup % 9;
  settings.maxDecimals = (setup / 9) % 9;
  if (setup & 0x80) {
    settings.decimalSeparator = ',';
    settings.thousandsSeparator = '.';
  }
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string result;
  // Mostly the quiet core; sometimes the full call with its error report.
  const int error =
      (setup & 0x40) ? kesh::EvaluateExpression(text, result) : kesh::ComputeExpression(text, result, settings);
  if (error == 0 && result.size() > 26) __builtin_trap();
  return 0;
}
