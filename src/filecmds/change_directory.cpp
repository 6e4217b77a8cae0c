// ChangeDirectory: the directory change shared by CD, CDD, PUSHD, POPD, the
// automatic directory change, the directory popup and ENDLOCAL.
#include <string>

#include "core/messages.h"
#include "filecmds/files.h"
#include "lists/history.h"
#include "lists/lists.h"
#include "os/errors.h"
#include "os/paths.h"
#include "text/ascii.h"

namespace kesh {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsCdPathSeparator(char c) { return c == ';' || c == ',' || c == '='; }

// The next element of a CDPATH list (separators ",", ";" and "=", blanks
// around them skipped), at most 255 characters; empty when none is left.
std::string NextCdPathElement(std::string_view& list) {
  std::size_t i = 0;
  while (i < list.size() && (IsCdPathSeparator(list[i]) || list[i] == ' ' || list[i] == '\t')) ++i;
  std::size_t j = i;
  while (j < list.size() && !IsCdPathSeparator(list[j])) ++j;
  std::string element(list.substr(i, std::min<std::size_t>(j - i, 255)));
  while (!element.empty() && (element.back() == ' ' || element.back() == '\t')) element.pop_back();
  list.remove_prefix(j);
  return element;
}

}  // namespace

std::optional<std::string> CurrentDirectoryOf(char drive, bool quiet) {
  if (drive == 0) drive = os::CurrentDrive();
  drive = UpperAscii(drive);
  if (!os::DriveExists(drive)) {
    if (!quiet) ReportError(os::kErrorInvalidDrive, std::string{drive, ':'});
    return std::nullopt;
  }
  const std::string dir = os::CurrentDirectory(drive);
  std::string out{drive, ':'};
  if (dir.empty() || dir[0] != '\\') out += '\\';
  out += dir;
  return out;
}

std::string& PreviousDirectory() {
  static std::string previous;
  return previous;
}

int ChangeDirectory(std::string_view path, bool changeDrive) { return ChangeDirectory(path, changeDrive, true); }

int ChangeDirectory(std::string_view path, bool changeDrive, bool remember) {
  const std::optional<std::string> old = CurrentDirectoryOf(0, true);
  // The directory being left goes to the history even when the change fails.
  if (remember && old) AddToDirList(DirHistoryList(), *old);
  std::string name(path);
  if (name == "-") name = PreviousDirectory();
  const std::string cdpathValue = FindEnvVar("_cdpath").value_or(FindEnvVar("cdpath").value_or(""));
  std::string_view cdpath = cdpathValue;
  const bool searchable = !(name.size() >= 2 && name[1] == ':') && !(!name.empty() && IsSeparator(name[0]));
  std::string candidate = name;
  for (;;) {
    std::optional<std::string> full = MakeFullPath(candidate, false);
    if (!full) return 2;
    TrimTrailingSeparators(*full);
    const int rc = os::SetCurrentDirectory(*full);
    if (rc == 0) {
      if (remember && old) PreviousDirectory() = *old;
      if (changeDrive && os::SetCurrentDrive((*full)[0]) != 0) return ReportError(os::kErrorInvalidDrive, candidate);
      return 0;
    }
    const std::string element = searchable ? NextCdPathElement(cdpath) : std::string();
    if (element.empty()) return ReportError(rc, name);
    candidate = AppendName(element, name);
  }
}

}  // namespace kesh
