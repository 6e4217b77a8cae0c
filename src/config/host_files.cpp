#include "config/host_files.h"

#include <filesystem>
#include <system_error>

#include "os/paths.h"

namespace kesh {

bool IsExistingDirectory(std::string_view name) {
  std::error_code error;
  return std::filesystem::is_directory(os::HostPath(name), error);
}

}  // namespace kesh
