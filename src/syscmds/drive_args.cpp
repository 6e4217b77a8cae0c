/*
 * Runs one callback for each drive word of an argument text, going on after a failure so that one
 * bad drive does not hide the rest.
 */
#include "syscmds/drive_args.h"

#include "core/commands.h"
#include "os/paths.h"

namespace kesh {

int ForEachDriveArgument(const std::string& args, const std::function<int(const std::string&)>& report) {
  int result = 0;
  std::string first = NthArg(args, 0);
  if (first.empty()) return report(std::string(1, os::CurrentDrive()) + ":") != 0 ? 2 : 0;
  for (int i = 0;; ++i) {
    const std::string name = NthArg(args, i);
    if (name.empty()) break;
    if (report(name) != 0) result = 2;
  }
  return result;
}

}  // namespace kesh
