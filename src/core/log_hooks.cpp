// Until the logging commands are built in, logging does nothing.
#include "core/commands.h"

namespace kesh {

[[gnu::weak]] void AppendToLog(std::string_view, bool) {}

}  // namespace kesh
