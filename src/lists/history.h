// The command history.
#pragma once
#include <string_view>

namespace kesh {

void AddToHistory(std::string_view line);

}  // namespace kesh
