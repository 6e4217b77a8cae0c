// MEMORY: the system's free memory and swap, and the room in the shell's own
// environment, alias list and history.
#include <cstdint>

#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "lists/lists.h"
#include "os/memory_info.h"

namespace kesh {
namespace {

void ShowList(const char* name, const StringList& list) {
  const std::uint64_t total = list.Size();
  const std::uint64_t used = ListCopy(list).size();
  Print("\n%14Lu bytes total %s\n%14Lu bytes free\n", total, name, used + 1 < total ? total - used - 1 : 0);
}

}  // namespace

int CmdMemory(int, char**) {
  const os::MemoryFigures figures = os::ReadMemoryFigures();
  Print("\n%14Lu bytes largest free block\n", figures.availableBytes);
  if (figures.swapTotalBytes > 0) Print("\n%14Lu bytes total swap file\n", figures.swapTotalBytes);
  ShowList("environment", MasterEnvList());
  ShowList("alias", AliasList());
  Print("\n%14Lu bytes total history\n", static_cast<std::uint64_t>(Options().History));
  return 0;
}

}  // namespace kesh
