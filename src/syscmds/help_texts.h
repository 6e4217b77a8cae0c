// Short help texts of the internal commands.
#pragma once
#include <string_view>

namespace kesh {

// The help text of the internal command of that (upper-case) name, each line
// ending with "\n"; empty when there is none.
std::string_view HelpText(std::string_view upperName);
// The usage line and help text of the command a word names, as "name /?"
// shows them (F1 on the command line); "No help for" and 2 otherwise.
int ShowHelpTopic(std::string_view word);

}  // namespace kesh
