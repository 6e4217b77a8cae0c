#include "os/path_env.h"

#include "os/paths.h"

namespace kesh::os {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One element in the shell's form: a host directory becomes the shell name
// of its drive, a relative one gets backslashes.
std::string ShellElement(std::string_view e) {
  if (e.empty() || e == ".") return ".";
  if (e[0] == '/') return ShellName(e);
  std::string element(e);
  for (auto& c : element)
    if (c == '/') c = '\\';
  return element;
}

std::string Join(const std::vector<std::string>& parts, char joiner) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += joiner;
    out += p;
  }
  return out;
}

}  // namespace

bool IsHostPathList(std::string_view value) {
  return value.find('/') != std::string_view::npos && value.find_first_of(";\\") == std::string_view::npos;
}

std::vector<std::string> PathDirectories(std::string_view value) {
  const bool host = IsHostPathList(value);
  std::vector<std::string> dirs;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    const bool atEnd = i == value.size();
    const char c = atEnd ? '\0' : value[i];
    // ":" separates host directories, except the colon of a drive ("C:\bin").
    const bool driveColon = c == ':' && i == start + 1 && IsLetter(value[start]);
    if (!atEnd && c != ';' && c != ',' && c != '=' && (c != ':' || driveColon)) continue;
    const std::string_view element = value.substr(start, i - start);
    start = i + 1;
    // An empty element of a host list is the current directory.
    if (!element.empty() || (host && !value.empty())) dirs.push_back(ShellElement(element));
  }
  return dirs;
}

std::string PathListToShell(std::string_view hostValue) { return Join(PathDirectories(hostValue), ';'); }

std::string PathListToHost(std::string_view shellValue) {
  std::vector<std::string> dirs = PathDirectories(shellValue);
  for (std::string& d : dirs)
    if (d != ".") d = HostPath(d);
  return Join(dirs, ':');
}

}  // namespace kesh::os
