// REBOOT: restart the machine, or with /S shut it down; /V asks first.
#include <cstdint>
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/startup.h"
#include "os/clock.h"
#include "text/command_text.h"

namespace kesh {
namespace {

// CmdReboot runs KEXIT after any confirmation and before the system call, so its commands still
// have a working system. The switch bits follow the order of the letters in "SV".
constexpr std::uint32_t kSwitchS = 0x1, kSwitchV = 0x2;

}  // namespace

int CmdReboot(int argc, char** argv) {
  std::string args = ArgumentText(argc, argv);
  std::uint32_t switches = 0;
  if (ParseSwitches(args, "SV", switches, false) != 0) return 2;
  // Any answer but Y leaves with 0 before KEXIT has run, so a refusal changes nothing.
  if ((switches & kSwitchV) && AskYesNo("Confirm system reboot", false) != 'Y') return 0;
  RunStartupFile("KEXIT");
  const bool shutdownOnly = (switches & kSwitchS) != 0;
  if (int error = os::RebootSystem(shutdownOnly))
    return ReportError(error, shutdownOnly ? std::string_view{} : std::string_view("DOS.SYS"));
  if (shutdownOnly) {
    os::SleepMilliseconds(2000);
    Print("Shutdown complete; turn the system off or press Ctrl-Alt-Del to reboot.\n");
  }
  return 0;
}

}  // namespace kesh
