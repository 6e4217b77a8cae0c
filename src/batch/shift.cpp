// SHIFT [n]: moves the batch parameters by n (1 by default, negative back).
#include <cstdlib>

#include "batch/batch_internal.h"

namespace kesh {

int CmdShift(int argc, char** argv) {
  long n = (argc > 1 && argv[1]) ? std::strtol(argv[1], nullptr, 10) : 1;
  BatchFrame& frame = CurrentFrame();
  for (; n < 0 && frame.shift > 0; ++n) --frame.shift;
  for (; n > 0 && static_cast<std::size_t>(frame.shift) < frame.args.size(); --n) ++frame.shift;
  return 0;
}

}  // namespace kesh
