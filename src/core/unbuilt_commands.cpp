// Internal commands whose subsystem is not built yet. Each says so plainly and
// fails with 2; none pretends to work. A command leaves this list when its
// handler lands in its subsystem's folder.
#include <cctype>
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/shell.h"

namespace kesh {
namespace {

int NotAvailable(char** argv) {
  std::string name = argv && argv[0] ? argv[0] : "";
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  PrintTo(os::kStdErr, "%s is not available yet\n", name);
  TheShell().lastResult = 2;
  return 2;
}

}  // namespace

#define KESH_UNBUILT_COMMANDS(X) X(CmdKeybd)

#define KESH_DEFINE_UNBUILT(name) \
  int name(int, char** argv) { return NotAvailable(argv); }
KESH_UNBUILT_COMMANDS(KESH_DEFINE_UNBUILT)
#undef KESH_DEFINE_UNBUILT

}  // namespace kesh
