// MD and MKDIR: create directories; /S creates the missing parents first.
#include <string>

#include "core/commands.h"
#include "core/messages.h"
#include "filecmds/files.h"
#include "os/errors.h"
#include "os/file_ops.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/S] ~...";

// Creates every parent of a full name that is missing; an existing one
// answers "access denied" and the walk goes on.
void MakeParents(const std::string& full) {
  for (std::size_t i = 3; i < full.size(); ++i) {
    if (full[i] != '\\' && full[i] != '/') continue;
    const int rc = os::MakeDirectory(full.substr(0, i));
    if (rc != 0 && rc != os::kErrorAccessDenied) return;
  }
}

}  // namespace

int CmdMd(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  std::uint32_t switches = 0;
  if (ParseSwitches(text, "S", switches, false) != 0) return ShowUsage(kUsage);
  if (NthArg(text, 0).empty()) return ShowUsage(kUsage);
  return ForEachFullName(text, [&](const std::string& full) {
    if (switches & 1) MakeParents(full);
    const int rc = os::MakeDirectory(full);
    return rc == 0 ? 0 : ReportError(rc, full);
  });
}

}  // namespace kesh
