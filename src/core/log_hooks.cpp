// The LOG command is not built yet: command and history logging do nothing.
#include "core/commands.h"

namespace kesh {

void AppendToLog(std::string_view, bool) {}

}  // namespace kesh
