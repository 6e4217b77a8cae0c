#include "batch/tone.h"

#include <algorithm>
#include <climits>

#include "os/console.h"

namespace kesh {

// A tick is 54.9 ms: whole numbers, rounded half up, so that the shell needs
// no maths library (loading one costs every start-up).
void Tone(int frequency, int ticks) {
  const long long tenths = static_cast<long long>(ticks) * kTickTenthsOfMilliseconds;
  os::Beep(frequency, ticks > 0 ? static_cast<int>(std::min<long long>((tenths + 5) / 10, INT_MAX)) : 0);
}

}  // namespace kesh
