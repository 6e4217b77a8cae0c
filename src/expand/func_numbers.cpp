// Variable functions on numbers: @eval, @inc, @dec and @random.
#include <algorithm>
#include <limits>
#include <string>

#include "core/format.h"
#include "expand/evaluator.h"
#include "expand/functions.h"
#include "os/clock.h"

namespace kesh {

std::uint32_t& RandomState() {
  static std::uint32_t state = 1;
  return state;
}

namespace functions {
namespace {

int Evaluate(Call& call, std::string expression) { return EvaluateExpression(expression, call.result) == 0 ? 0 : -1; }

std::int64_t ClampToLong(std::int64_t v) {
  return std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
}

}  // namespace

int Eval(Call& call) { return EvaluateExpression(call.argument, call.result) == 0 ? 0 : -1; }
// Both show up to 8 decimals without trailing zeros, whatever the settings.
int Inc(Call& call) { return Evaluate(call, std::string(call.argument) + "+1=0.8"); }
int Dec(Call& call) { return Evaluate(call, std::string(call.argument) + "-1=0.8"); }

int Random(Call& call) {
  std::int64_t low = 0, high = 0;
  if (Scan(call.argument, "%ld ,%ld", &low, &high) < 2) return kInvalidParameter;
  low = ClampToLong(low);
  high = ClampToLong(high);
  if (low > high) return kInvalidParameter;
  std::uint32_t& state = RandomState();
  if (state == 1) {
    const os::DateTime now = os::Now();
    state *= static_cast<std::uint32_t>(now.second * now.hundredths);
  }
  state = state * 214013u + 2531011u;
  state = (state << 16) | (state >> 16);
  // The full 32-bit range wraps to 0: every state is then a valid answer.
  const std::uint32_t range = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u;
  const std::uint32_t offset = range == 0 ? state : state % range;
  call.result = std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + offset));
  return 0;
}

}  // namespace functions
}  // namespace kesh
