// Path utilities on shell names: parts of a name, full names, directory tests.
#include <string>

#include "config/options.h"
#include "core/messages.h"
#include "filecmds/files.h"
#include "os/errors.h"
#include "os/paths.h"
#include "text/ascii.h"

namespace kesh {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
}

// Inserts "\." after the second dot of every run of three or more dots, one
// level at a time ("..." is "..\..", "...." is "..\..\..").
std::string ExpandDotRuns(std::string_view name, bool wholeComponentsOnly) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    if (name[i] != '.') {
      out += name[i++];
      continue;
    }
    std::size_t j = i;
    while (j < name.size() && name[j] == '.') ++j;
    const std::size_t run = j - i;
    const bool whole =
        (i == 0 || IsSeparator(name[i - 1]) || name[i - 1] == ':') && (j == name.size() || IsSeparator(name[j]));
    if (run < 3 || (wholeComponentsOnly && !whole)) {
      out.append(name.substr(i, run));
    } else {
      out += "..";
      for (std::size_t k = 2; k < run; ++k) out += "\\..";
    }
    i = j;
  }
  return out;
}

}  // namespace

bool HasWildcards(std::string_view name) { return name.find_first_of("*?[") != std::string_view::npos; }

std::string PathPart(std::string_view name) {
  const std::size_t last = name.find_last_of("\\/:");
  std::size_t cut = last == std::string_view::npos ? 0 : last + 1;
  const std::string_view rest = name.substr(cut);
  if (rest == "..") cut = name.size();
  return std::string(name.substr(0, cut));
}

std::string NamePart(std::string_view name) { return std::string(name.substr(PathPart(name).size())); }

std::string ExtensionPart(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  if (name.find_first_of("\\/:", dot) != std::string_view::npos) return {};
  return std::string(name.substr(dot, 4));
}

std::string AppendName(std::string_view path, std::string_view name) {
  std::string out(path);
  if (out.size() > 257) return out;
  if (!out.empty() && !IsSeparator(out.back()) && out.back() != ':') out += '\\';
  out += name;
  if (out.size() > kMaxPath) out.resize(kMaxPath);
  return out;
}

bool UsesLongNames(std::string_view name) {
  if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) return true;
  const char drive = HasDrive(name) ? UpperAscii(name[0]) : os::CurrentDrive();
  return !os::IsFatDrive(drive);
}

namespace {

// A network name ("\\server\share") or a pipe's ("\PIPE\name"): taken as it
// stands, without a drive or the current directory.
bool IsNetworkOrPipeName(std::string_view name) {
  if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) return true;
  return name.size() >= 6 && IsSeparator(name[0]) && EqualNoCase(name.substr(1, 4), "PIPE") && IsSeparator(name[5]);
}

// A name on a drive without long names is shown in the case UpperCase asks for.
std::string InNameCase(std::string s, bool longNames) {
  if (longNames) return s;
  const bool upper = Options().UpperCase != 0;
  for (char& c : s) c = upper ? UpperAscii(c) : LowerAscii(c);
  return s;
}

// The parts of path (dot runs expanded) added to result, a drive's root or a
// directory: "." stays, ".." goes up (never above the root), and a name that
// ends the path with a separator after it keeps one.
void AppendParts(std::string& result, std::string_view path) {
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    std::size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    const std::string_view part = path.substr(i, j - i);
    if (part.empty()) break;
    const bool last = j >= path.size() || path.find_first_not_of("\\/", j) == std::string_view::npos;
    if (part == "..") {
      const std::size_t cut = result.find_last_of('\\');
      result.resize(cut <= 2 ? 3 : cut);
    } else if (part != ".") {
      if (result.back() != '\\') result += '\\';
      result += part;
      if (last && j < path.size() && part.back() != '.') result += '\\';
    }
    i = j;
  }
}

}  // namespace

std::optional<std::string> MakeFullPath(std::string_view input, bool quiet) {
  std::string name(input);
  std::erase(name, '"');
  while (!name.empty() && IsBlank(name.back())) name.pop_back();
  // A name too long for the path buffers is refused whole: cut, it could name
  // another file.
  const auto tooLong = [&] {
    if (!quiet) ReportError(os::kErrorFilenameExceedRange, name);
    return std::nullopt;
  };
  if (name.size() > kMaxPath) return tooLong();
  const bool longNames = UsesLongNames(name);
  if (IsNetworkOrPipeName(name)) return InNameCase(name, longNames);

  char drive = os::CurrentDrive();
  std::string_view rest = name;
  if (HasDrive(name)) {
    drive = UpperAscii(name[0]);
    rest.remove_prefix(2);
  }
  if (!os::DriveExists(drive)) {
    if (!quiet) ReportError(os::kErrorInvalidDrive, std::string(1, drive) + ":");
    return std::nullopt;
  }
  const std::string expanded = ExpandDotRuns(rest, longNames);
  if (expanded.size() + 2 > kMaxPath) return tooLong();
  std::string result(1, drive);
  result += ':';
  if (expanded.empty() || !IsSeparator(expanded[0])) {
    const std::string cwd = os::CurrentDirectory(drive);
    if (cwd.empty() || cwd[0] != '\\') result += '\\';
    result += cwd;
  } else {
    result += '\\';
  }
  AppendParts(result, expanded);
  if (result.size() > kMaxPath) return tooLong();
  return InNameCase(result, longNames);
}

bool IsDirectory(std::string_view name) {
  if (HasDrive(name) && !os::DriveExists(UpperAscii(name[0]))) return false;
  bool quoted = false;
  for (char c : name) {
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && (c == '*' || c == '?' || c == '[' || c == ';'))
      return false;
  }
  std::optional<std::string> full = MakeFullPath(name, true);
  if (!full) return false;
  std::string& f = *full;
  if (f.size() <= 3 && f.size() >= 2 && f[1] == ':') return true;
  while (f.size() > 3 && IsSeparator(f.back())) f.pop_back();
  os::DirectoryEntry e;
  return os::ReadEntry(f, e) == 0 && (e.attributes & os::kAttrDirectory);
}

int FileExists(std::string_view name) {
  os::DirectoryEntry e;
  if (os::ReadEntry(name, e) != 0) return 0;
  return (e.attributes & os::kAttrDirectory) ? 16 : 1;
}

void TrimTrailingSeparators(std::string& fullName) {
  const std::size_t root = HasDrive(fullName) ? 3 : 1;
  while (fullName.size() > root && IsSeparator(fullName.back())) fullName.pop_back();
}

}  // namespace kesh
