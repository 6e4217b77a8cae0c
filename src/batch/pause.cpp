// PAUSE [text]: the text (or the standard prompt), one key, a line end.
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/shell.h"
#include "os/console.h"
#include "os/files.h"

namespace kesh {

int CmdPause(int argc, char**) {
  const std::string& text = TheShell().argumentText;
  const os::Handle handle = os::IsCharDevice(os::kStdOut) ? os::kStdOut : os::kStdErr;
  PrintTo(handle, "%s", argc > 1 && text.size() > 1 ? text.substr(1) : std::string("Press any key when ready..."));
  FlushOutput();
  if (os::ReadKey() < 0) BreakCheck();
  PutString(handle, "\n");
  return 0;
}

}  // namespace kesh
