// Small helpers the list commands share for their argument text.
#pragma once
#include <string_view>

#include "text/command_text.h"
#include "text/ascii.h"

namespace kesh {

std::string_view TrimBlanks(std::string_view text);
// The page length /P asks for: the screen height minus one.
int ScreenPageLength();

}  // namespace kesh
