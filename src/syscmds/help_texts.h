// Short help texts of the internal commands.
#pragma once
#include <string_view>

namespace kesh {

// The help text of the internal command of that (upper-case) name, each line
// ending with "\n"; empty when there is none.
std::string_view HelpText(std::string_view upperName);

}  // namespace kesh
