// Small helpers the list commands share for their argument text.
#pragma once
#include <string>
#include <string_view>

namespace kesh {

// The command's argument text (everything after its name).
std::string ArgumentText(int argc, char** argv);
bool SameNameNoCase(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view text);
// The page length /P asks for: the screen height minus one.
int ScreenPageLength();

}  // namespace kesh
