// ECHOS text: the text after the name and one separator, unchanged and
// without a line end.
#include "core/commands.h"
#include "core/format.h"
#include "core/shell.h"

namespace kesh {

int CmdEchos(int argc, char**) {
  const std::string& text = TheShell().argumentText;
  if (argc < 2 || text.size() < 2) return 0;
  PutRaw(os::kStdOut, std::string_view(text).substr(1));
  return 0;
}

}  // namespace kesh
