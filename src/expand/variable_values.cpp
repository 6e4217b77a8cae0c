/*
 * Finds the value of one name by asking several sources in a fixed order. While a batch file runs,
 * numbered parameters and "#" are answered from the current frame. A numbered name past the end of
 * the arguments goes on to the environment list, and what is not found there goes to the internal
 * variables. The value is cleared first, so it stays empty after a report.
 */
#include "expand/variable_values.h"

#include <charconv>

#include "batch/batch.h"
#include "config/options.h"
#include "core/messages.h"
#include "core/shell.h"
#include "expand/internal_vars.h"
#include "lists/lists.h"
#include "text/ascii.h"

namespace kesh {
namespace {

bool IsParameterName(std::string_view name, char parameterChar) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!IsDigit(c) && c != parameterChar) return false;
  return true;
}

// A batch parameter: "%n" is argument n after the SHIFT count, "%n$" that
// argument and all after it. Returns 1 when the name is not answered here
// (the argument list ended first), 0 with the value, 2 after a report.
int BatchParameter(std::string_view name, char parameterChar, std::optional<std::string>& value) {
  const BatchFrame& frame = CurrentFrame();
  const bool rest = name.back() == parameterChar;
  const std::string_view digits = rest ? name.substr(0, name.find(parameterChar)) : name;
  // A parameter character alone has no digits and keeps 1, so "%$" means all arguments from the
  // first.
  std::size_t n = 1;
  if (!digits.empty()) {
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // A number too large to convert is treated as lying past the list.
    if (result.ec != std::errc()) n = frame.args.size();
  }
  const std::size_t shift = frame.shift > 0 ? static_cast<std::size_t>(frame.shift) : 0;
  // With four entries and a shift of 1, "%2" reads entry 3, while "%3" gives index 4 and falls
  // through.
  const std::size_t index = n > frame.args.size() ? frame.args.size() : n + shift;
  if (!rest) {
    if (index >= frame.args.size()) return 1;
    value = frame.args[index];
    return 0;
  }
  // Past the end this stays an empty string and still counts as an answer, unlike a single
  // argument.
  std::string joined;
  for (std::size_t i = index; i < frame.args.size(); ++i) {
    if (i > index) joined += ' ';
    joined += frame.args[i];
    if (joined.size() >= kExpansionBufferMax) return ReportError(kCommandLineTooLong);
  }
  value = std::move(joined);
  return 0;
}

}  // namespace

int LookUpVariable(std::string_view name, std::optional<std::string>& value) {
  value.reset();
  if (BatchRunning()) {
    const char parameterChar = Options().ParameterChar;
    if (IsParameterName(name, parameterChar)) {
      const int r = BatchParameter(name, parameterChar, value);
      if (r != 1) return r;
    } else if (name == "#") {
      const BatchFrame& frame = CurrentFrame();
      // Entry 0 is not counted: four entries with a shift of 1 give 2.
      const long count = static_cast<long>(frame.args.size()) - 1 - frame.shift;
      value = std::to_string(count > 0 ? count : 0);
      return 0;
    }
  }
  if (const std::optional<std::string_view> found = ListLookup(EnvList(), name)) {
    if (found->size() > kExpansionBufferMax) return ReportError(kCommandLineTooLong);
    value = std::string(*found);
    return 0;
  }
  value = GetInternalVariable(name);
  return 0;
}

}  // namespace kesh
