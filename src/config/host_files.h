// File-system questions the configuration asks about shell names.
#pragma once
#include <string_view>

namespace kesh {

// True when name (a shell name) is an existing directory.
bool IsExistingDirectory(std::string_view name);

}  // namespace kesh
