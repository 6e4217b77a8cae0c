// Small text helpers of the program launch and redirection code.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

namespace kesh::launch_text {

inline std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The file-name part of a shell or host name; the directory part before it.
inline std::string_view FileNamePart(std::string_view path) {
  const auto cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}
inline std::string_view DirectoryPart(std::string_view path) {
  return path.substr(0, path.size() - FileNamePart(path).size());
}

}  // namespace kesh::launch_text
