/*
 * Holds the one Shell object, built on the first call.
 */
#include "core/shell.h"

namespace kesh {

Shell& TheShell() {
  static Shell shell;
  return shell;
}

}  // namespace kesh
