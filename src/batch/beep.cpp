// BEEP [frequency [ticks]] ...: one tone per pair, the defaults BeepFreq and
// BeepLength; a pair without its length keeps the length before it.
#include <cstdlib>

#include "batch/tone.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"

namespace kesh {

int CmdBeep(int argc, char** argv) {
  int frequency = Options().BeepFreq, ticks = Options().BeepLength;
  if (argc < 2) {
    Tone(frequency, ticks);
    return 0;
  }
  for (int i = 1; i < argc; i += 2) {
    frequency = std::atoi(argv[i]);
    if (i + 1 < argc) ticks = std::atoi(argv[i + 1]);
    Tone(frequency, ticks);
    BreakCheck();
  }
  return 0;
}

}  // namespace kesh
