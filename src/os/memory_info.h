// Memory figures of the system, from /proc/meminfo.
#pragma once
#include <cstdint>

namespace kesh::os {

struct MemoryFigures {
  std::uint64_t availableBytes = 0;  // what programs can still get
  std::uint64_t swapTotalBytes = 0;  // 0 when there is no swap
};

MemoryFigures ReadMemoryFigures();

}  // namespace kesh::os
