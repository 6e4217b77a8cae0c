// The value of a variable name met by variable expansion: batch parameters,
// the environment, then the internal variables.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kesh {

// 0 with the value (nothing when the name has none), or 2 after a report
// (a value too long for the line).
int LookUpVariable(std::string_view name, std::optional<std::string>& value);

}  // namespace kesh
