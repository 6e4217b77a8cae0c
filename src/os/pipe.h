// Anonymous pipes for the shell's pipelines.
#pragma once
#include "os/files.h"

namespace kesh::os {

inline constexpr int kPipeBufferSize = 4096;

// A pipe with a 4096-byte buffer; both ends close-on-exec and above the
// redirection slots 0 to 9. 0 or a system error.
int CreatePipe(Handle& readEnd, Handle& writeEnd);

}  // namespace kesh::os
