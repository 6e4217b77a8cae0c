#include "os/path_env.h"

#include <array>
#include <optional>

#include "os/paths.h"
#include "text/ascii.h"

namespace kesh::os {

namespace {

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

// Host form to shell form depends on the drive table alone, so the last
// answer holds while both stay the same: a forked copy of the shell turns
// the PATH its parent handed it back into this form at start-up.
std::string PathListToShell(std::string_view hostValue) {
  static std::string lastHost, lastShell;
  static unsigned lastGeneration = 0;
  if (!lastHost.empty() && hostValue == lastHost && lastGeneration == DriveTableGeneration()) return lastShell;
  std::string shell = Join(PathDirectories(hostValue), ';');
  lastHost = hostValue;
  lastShell = shell;
  lastGeneration = DriveTableGeneration();
  return shell;
}

namespace {

struct HostForm {
  std::string shellValue, hostValue;
  unsigned generation = 0;
};
// The latest answers, newest first: a shell's own PATH and the one a forked
// copy of it rebuilds from the host form may be spelled differently.
std::array<HostForm, 2> hostForms;

const HostForm* KnownHostForm(std::string_view shellValue) {
  for (const HostForm& known : hostForms)
    if (!known.shellValue.empty() && shellValue == known.shellValue && known.generation == DriveTableGeneration())
      return &known;
  return nullptr;
}

}  // namespace

// Every program started gets PATH in the host's form. An answer is kept
// while PATH stays the same, when each of its directories is absolute and
// exists as spelled: such a list converts to the same text every time (a
// case variant counts only when the exact name is missing), so asking the
// system about each directory before every program start is saved.
std::string PathListToHost(std::string_view shellValue) {
  if (const HostForm* known = KnownHostForm(shellValue)) return known->hostValue;
  std::vector<std::string> dirs = PathDirectories(shellValue);
  bool steady = true;
  for (std::string& d : dirs) {
    if (d == ".") continue;
    const bool absolute = d.size() >= 3 && d[1] == ':' && (d[2] == '\\' || d[2] == '/');
    const std::optional<std::string> existing = ExistingHostPath(d);
    std::string host = existing ? *existing : HostPath(d);
    steady = steady && absolute && existing && host == ExactHostPath(d);
    d = std::move(host);
  }
  std::string joined = Join(dirs, ':');
  if (steady && !shellValue.empty()) {
    hostForms[1] = std::move(hostForms[0]);
    hostForms[0] = HostForm{std::string(shellValue), joined, DriveTableGeneration()};
  }
  return joined;
}

// A list that cannot be kept (a directory missing or relative) is converted
// by the copy anyway: working it out here too, before every fork, would only
// double the cost, so such a list is left alone while it stays the same.
void PrepareForkedPath(std::string_view shellValue) {
  static std::array<std::string, 2> unsteady;
  const auto prepare = [](std::string_view value, std::string& lastUnsteady) -> std::optional<std::string> {
    if (const HostForm* known = KnownHostForm(value)) return known->hostValue;
    if (value == lastUnsteady) return std::nullopt;
    std::string host = PathListToHost(value);
    if (KnownHostForm(value)) return host;
    lastUnsteady = value;
    return std::nullopt;
  };
  if (const auto host = prepare(shellValue, unsteady[0])) prepare(PathListToShell(*host), unsteady[1]);
}

}  // namespace kesh::os
