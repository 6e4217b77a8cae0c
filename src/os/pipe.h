// Anonymous pipes for the shell's pipelines.
#pragma once
#include "os/files.h"

namespace kesh::os {

inline constexpr int kPipeBufferSize = 4096;

// A pipe with a 4096-byte buffer; both ends close-on-exec and above the
// redirection slots 0 to 9. 0 or a system error.
int CreatePipe(Handle& readEnd, Handle& writeEnd);

}  // namespace kesh::os

#include <string_view>

#include "os/shared_memory.h"

namespace kesh::os {

// The named segment a pipe's two shells share. It is a named shared segment;
// while those are not available it is a private POSIX object of the user.
struct PipeSegment {
  SharedMemory memory;
  bool privateObject = false;
};
int CreatePipeSegment(std::string_view name, PipeSegment& out);   // 0, 183 when it exists, or an error
int OpenPipeSegment(std::string_view name, PipeSegment& out);     // 0 or 2
// The creator's close also removes a private object.
void ClosePipeSegment(PipeSegment& segment, bool creator);

}  // namespace kesh::os
