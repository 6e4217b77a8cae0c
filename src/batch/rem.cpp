// REM: a remark. The command-line processor drops the rest of a REM line; a
// REM that reaches here (followed by a redirection) does nothing else.
#include "core/commands.h"

namespace kesh {

int CmdRem(int, char**) { return 0; }

}  // namespace kesh
