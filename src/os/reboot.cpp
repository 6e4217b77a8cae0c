// Restarting the machine, or under KESH_REBOOT=record:FILE recording the request.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <sys/reboot.h>
#include <unistd.h>

#include "os/clock.h"
#include "os/errors.h"

namespace kesh::os {

int RebootSystem(bool shutdownOnly) {
  const char* setting = std::getenv("KESH_REBOOT");
  if (setting && *setting) {
    // Any setting routes away from the real call; only record:FILE is understood.
    if (std::strncmp(setting, "record:", 7) != 0) return kErrorAccessDenied;
    std::FILE* f = std::fopen(setting + 7, "ae");
    if (!f) return kErrorAccessDenied;
    std::fputs(shutdownOnly ? "shutdown\n" : "reboot\n", f);
    std::fclose(f);
    return 0;
  }
  ::sync();
  if (::reboot(shutdownOnly ? RB_POWER_OFF : RB_AUTOBOOT) != 0) return ErrorFromErrno(errno);
  return 0;
}

}  // namespace kesh::os
