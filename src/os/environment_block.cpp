/*
 * Hands out the C library's environ pointer itself, not a copy.
 */
#include "os/environment_block.h"

#include <unistd.h>

namespace kesh::os {

char** ProcessEnvironment() { return environ; }

}  // namespace kesh::os
