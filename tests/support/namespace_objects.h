// A test's shared objects in the user's object directory are named
// "kesh.<user>.<namespace>.<name>":
// a test removes those of its own namespace when it ends, whatever its shells
// or a killed copy left behind (the creation lock's file stays by design).
#pragma once
#include <filesystem>
#include <string>

#include "os/shared_memory.h"

namespace kesh::testing {

inline void RemoveNamespaceObjects(const std::string& ns) {
  const std::string marker = "." + ns + ".";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(os::SharedObjectDirectory(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("kesh.") && name.find(marker) != std::string::npos)
      std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace kesh::testing
