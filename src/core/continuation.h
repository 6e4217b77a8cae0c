// Continuation lines: a command that ends with the escape character, and a
// "(" group left open, go on with the next line read.
#pragma once
#include <string>

namespace kesh {

// While command ends with an unescaped escape character, replaces it by a
// blank and appends the next line. 0, or BlockExit after "Command line too long".
int ContinueEscapedLine(std::string& command);
// Reads lines until the "(" at open is closed, joining them with CommandSep.
// With strip, the closing ")" and the opening "(" are deleted. 0 or BlockExit.
int ContinueGroup(std::string& command, std::size_t open, bool strip);

}  // namespace kesh
