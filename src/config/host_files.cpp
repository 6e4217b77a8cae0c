/*
 * Looks up a name's directory entry and tests its attributes; a failed read gives false.
 */
#include "config/host_files.h"

#include "os/directory.h"

namespace kesh {

bool IsExistingDirectory(std::string_view name) {
  os::DirectoryEntry entry;
  return os::ReadEntry(name, entry) == 0 && (entry.attributes & os::kAttrDirectory) != 0;
}

}  // namespace kesh
