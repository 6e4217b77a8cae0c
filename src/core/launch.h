// Finding and starting external programs, batch files and scripts.
#pragma once
#include <string>
#include <string_view>

namespace kesh {

// Searches name as a program (extensions, executable-extension variables,
// PATH). Returns the full shell name or "" when nothing was found.
std::string SearchProgram(std::string_view name);
// Runs the found file with its argument text by its kind (program, .CMD,
// .BTM, executable-extension variable). Returns the result.
int LaunchProgram(std::string_view found, std::string_view arguments, std::string_view commandText);

}  // namespace kesh
