// TIMER: three stopwatches. A running one stops and shows the time elapsed
// (/S only shows it); a stopped one, or any with ON, starts at the current time.
#include <cstdint>
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/123S]";
constexpr std::uint32_t kSwitch2 = 0x2, kSwitch3 = 0x4, kSwitchS = 0x8;

}  // namespace

int CmdTimer(int argc, char** argv) {
  std::string args = ArgumentText(argc, argv);
  std::uint32_t switches = 0;
  if (ParseSwitches(args, "123S", switches, false) != 0) return 2;
  const std::string word = NthArg(args, 0);
  const bool on = EqualNoCase(word, "ON");
  if (!word.empty() && !on) return ShowUsage(kUsage);
  const int timer = (switches & kSwitch3) ? 2 : (switches & kSwitch2) ? 1 : 0;
  const bool split = (switches & kSwitchS) != 0;
  const os::DateTime now = os::Now();
  const std::string clock = FormatClockTime(now, !TwelveHourClock());
  Print("Timer %d ", timer + 1);
  if (Stopwatches()[static_cast<std::size_t>(timer)].running && !on) {
    if (!split) Print("off: %s ", clock);
    Print(" Elapsed: %s\n", FormatElapsedTime(timer, now));
    if (!split) StopStopwatch(timer);
    return 0;
  }
  StartStopwatch(timer, now);
  Print("on: %s\n", clock);
  return 0;
}

}  // namespace kesh
