// The tone routine behind BEEP and every error beep.
#pragma once

namespace kesh {

inline constexpr long long kTickTenthsOfMilliseconds = 549;  // 54.9 ms

// Sounds frequency (Hz) for ticks clock ticks: the terminal's bell, or
// silence below 37 Hz; either way the call takes ticks x 54.9 ms (a break
// cuts the wait short).
void Tone(int frequency, int ticks);

}  // namespace kesh
