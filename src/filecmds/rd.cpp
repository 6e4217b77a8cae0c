// RD and RMDIR: remove directories; a name may be a pattern, and ranges
// select among the matches.
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/messages.h"
#include "filecmds/descriptions.h"
#include "filecmds/files.h"
#include "os/errors.h"
#include "os/file_ops.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "~...";

// The directories a pattern names (hidden and system ones too: a name
// beginning with "." is hidden here). Empty after the search reported why.
std::vector<std::string> MatchingDirectories(std::string spec, const RangeFilter& ranges) {
  std::vector<std::string> found;
  FindContext context;
  context.ranges = ranges;
  constexpr std::uint16_t flags =
      kFindOnlyDirectories | kFindApplyRanges | kFindHidden | kFindSystem | kFindPrivate | kFindKeepCase;
  std::string name;
  for (bool first = true; FindFile(first, spec, flags, context, &name); first = false) found.push_back(name);
  return found;
}

// The directory is current on its drive: removing it would leave the shell
// (and the programs it starts) in a directory that no longer exists.
bool IsCurrentOfItsDrive(const std::string& full) {
  const std::optional<std::string> current = CurrentDirectoryOf(full[0], true);
  return current && EqualNoCase(*current, full);
}

}  // namespace

int CmdRd(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  RangeFilter ranges;
  if (ParseRanges(text, ranges, false) != 0) return 2;
  if (NthArg(text, 0).empty()) return ShowUsage(kUsage);
  return ForEachFullName(text, [&](const std::string& full) {
    const std::vector<std::string> matches = MatchingDirectories(full, ranges);
    if (matches.empty()) return 2;
    int result = 0;
    for (const std::string& directory : matches) {
      const std::optional<std::string> target = MakeFullPath(directory, true);
      const std::string& shown = target ? *target : directory;
      const int rc = IsCurrentOfItsDrive(shown) ? os::kErrorCurrentDirectory : os::RemoveDirectory(shown);
      if (rc != 0) result = ReportError(rc, shown);
    }
    std::string purged = matches.front();
    UpdateDescriptions("", purged, kDescPurge);
    return result;
  });
}

}  // namespace kesh
