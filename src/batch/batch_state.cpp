// The batch-control record, the frame table and the batch line buffer.
#include "batch/batch.h"
#include "core/shell.h"

namespace kesh {

std::string& BatchLineBuffer() {
  static std::string buffer = [] {
    std::string b;
    b.reserve(kBatchLineMax + 1);
    return b;
  }();
  return buffer;
}

bool BatchErrorPrefix(std::string& name, int& line) {
  if (!BatchRunning()) return false;
  const BatchFrame& frame = CurrentFrame();
  if (frame.flags & kFrameRexx) return false;
  name = frame.name;
  line = frame.line;
  return true;
}

}  // namespace kesh
