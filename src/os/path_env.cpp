#include "os/path_env.h"

#include "os/paths.h"

namespace kesh::os {

namespace {

template <typename F>
std::string MapElements(std::string_view value, std::string_view separators, char joiner, F convert) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const auto end = value.find_first_of(separators, start);
    const std::string_view element = value.substr(start, end == std::string_view::npos ? end : end - start);
    if (start != 0) out += joiner;
    out += convert(element);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

bool IsHostPathList(std::string_view value) {
  return value.find('/') != std::string_view::npos && value.find_first_of(";\\") == std::string_view::npos;
}

std::string PathListToShell(std::string_view hostValue) {
  return MapElements(hostValue, ":", ';', [](std::string_view e) -> std::string {
    if (e.empty() || e == ".") return ".";
    if (e[0] != '/') {
      std::string relative(e);
      for (auto& c : relative)
        if (c == '/') c = '\\';
      return relative;
    }
    return ShellName(e);
  });
}

std::string PathListToHost(std::string_view shellValue) {
  return MapElements(shellValue, ";", ':', [](std::string_view e) -> std::string {
    if (e.empty() || e == ".") return ".";
    return HostPath(e);
  });
}

}  // namespace kesh::os
