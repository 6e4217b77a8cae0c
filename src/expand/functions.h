// Variable functions (%@name[...]).
#pragma once
#include <string>
#include <string_view>

namespace kesh {

// Calls the function name (without "@") with its argument text (already
// expanded). Returns 0 with the result in result, a positive error number for
// the caller to report, or a negative number for an error already reported.
int CallVariableFunction(std::string_view name, std::string_view arguments, std::string& result);

}  // namespace kesh
