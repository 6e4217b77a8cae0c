// The file-name and directory parts of a path as the user wrote it.
#pragma once
#include <string>
#include <string_view>

namespace kesh {

// "C:\dir\name.ext" → "name.ext".
inline std::string FileNamePart(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/:");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "C:\dir\name.ext" → "C:\dir\" (empty without a directory).
inline std::string DirectoryPart(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
}

}  // namespace kesh
