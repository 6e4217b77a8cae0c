/*
 * Scans /proc/meminfo for two figures, which stay 0 if the file cannot be opened.
 */
#include "os/memory_info.h"

#include <fstream>
#include <string>

namespace kesh::os {

MemoryFigures ReadMemoryFigures() {
  MemoryFigures figures;
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  std::string unit;
  while (in >> key >> kilobytes) {
    // Drops the unit, if any, so the next read starts at a key.
    std::getline(in, unit);
    if (key == "MemAvailable:") figures.availableBytes = kilobytes * 1024;
    if (key == "SwapTotal:") figures.swapTotalBytes = kilobytes * 1024;
  }
  return figures;
}

}  // namespace kesh::os
