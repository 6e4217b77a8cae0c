// One short answer line for the questions of DATE and TIME: edited on the
// console, else the next line of standard input.
#pragma once
#include <cstddef>
#include <string>

namespace kesh {

// False at end of input (or when the console edit is given up).
bool ReadAnswerLine(std::string& line, std::size_t max);

}  // namespace kesh
