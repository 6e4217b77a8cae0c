#include "batch/tone.h"

#include <cmath>

#include "os/console.h"

namespace kesh {

void Tone(int frequency, int ticks) {
  os::Beep(frequency, ticks > 0 ? static_cast<int>(std::lround(ticks * kTickMilliseconds)) : 0);
}

}  // namespace kesh
