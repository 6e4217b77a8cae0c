// The argument text of a command whose words are not cut apart.
#pragma once
#include <string>

namespace kesh {

// All words after the command name as one text. The dispatcher hands such
// commands the rest of the line in argv[1]; words given separately are joined
// with blanks.
std::string ArgumentText(int argc, char** argv);

}  // namespace kesh
