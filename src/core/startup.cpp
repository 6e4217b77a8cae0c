// Placeholder start-up: replaced by the real one.
#include "core/startup.h"
#include "core/shell.h"

namespace kesh {

Shell& TheShell() { static Shell shell; return shell; }

int ShellMain(int, char**) { return 0; }

}  // namespace kesh
