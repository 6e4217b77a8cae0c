// ChangeDirectory: the directory change shared by CD, CDD, PUSHD, POPD, the
// automatic directory change, the directory popup and ENDLOCAL.
#include <string>

#include "core/messages.h"
#include "filecmds/files.h"
#include "lists/lists.h"
#include "os/errors.h"
#include "os/paths.h"

namespace kesh {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string CurrentFullDirectory() {
  const char drive = os::CurrentDrive();
  const std::string dir = os::CurrentDirectory(drive);
  std::string out;
  out += drive;
  out += ':';
  if (dir.empty() || dir[0] != '\\') out += '\\';
  out += dir;
  return out;
}

// The next element of a CDPATH list (separators ",", ";" and "=", blanks
// around them skipped), at most 255 characters; empty when none is left.
std::string NextCdPathElement(std::string_view& list) {
  std::size_t i = 0;
  while (i < list.size() && (list[i] == ';' || list[i] == ',' || list[i] == '=' || list[i] == ' ' || list[i] == '\t'))
    ++i;
  std::size_t j = i;
  while (j < list.size() && list[j] != ';' && list[j] != ',' && list[j] != '=') ++j;
  std::string element(list.substr(i, std::min<std::size_t>(j - i, 255)));
  while (!element.empty() && (element.back() == ' ' || element.back() == '\t')) element.pop_back();
  list.remove_prefix(j);
  return element;
}

}  // namespace

std::string& PreviousDirectory() {
  static std::string previous;
  return previous;
}

int ChangeDirectory(std::string_view path, bool changeDrive) { return ChangeDirectory(path, changeDrive, true); }

int ChangeDirectory(std::string_view path, bool changeDrive, bool remember) {
  const std::string old = CurrentFullDirectory();
  std::string name(path);
  if (name == "-") name = PreviousDirectory();
  const std::string cdpathValue = FindEnvVar("_cdpath").value_or(FindEnvVar("cdpath").value_or(""));
  std::string_view cdpath = cdpathValue;
  const bool searchable = !(name.size() >= 2 && name[1] == ':') && !(name.size() && IsSeparator(name[0]));
  std::string candidate = name;
  for (;;) {
    std::optional<std::string> full = MakeFullPath(candidate, false);
    if (!full) return 2;
    while (full->size() > 3 && IsSeparator(full->back())) full->pop_back();
    const int rc = os::SetCurrentDirectory(*full);
    if (rc == 0) {
      if (remember) PreviousDirectory() = old;
      if (changeDrive && os::SetCurrentDrive((*full)[0]) != 0) return ReportError(os::kErrorInvalidDrive, candidate);
      return 0;
    }
    const std::string element = searchable ? NextCdPathElement(cdpath) : std::string();
    if (element.empty()) return ReportError(rc, name);
    candidate = AppendName(element, name);
  }
}

}  // namespace kesh
