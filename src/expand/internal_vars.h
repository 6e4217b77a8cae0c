// Internal variables (%_name).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kesh {

// Value of an internal variable (name without "%", beginning with "_"), or
// nothing when the name is not one (reserved names give nothing too).
std::optional<std::string> GetInternalVariable(std::string_view name);

}  // namespace kesh
