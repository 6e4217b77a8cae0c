// DELAY [seconds] (default 1), DELAY /M milliseconds: waits on the monotonic
// clock; a break ends the wait at once.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/breaks.h"
#include "core/commands.h"
#include "os/clock.h"
#include "text/ascii.h"

namespace kesh {

int CmdDelay(int argc, char** argv) {
  bool milliseconds = false;
  std::uint64_t amount = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.size() == 2 && word[0] == '/' && UpperAscii(word[1]) == 'M') {
      milliseconds = true;
    } else if (!word.empty() && IsDigit(word[0])) {
      amount = std::strtoull(argv[i], nullptr, 10);
    }
  }
  std::uint64_t left = milliseconds ? amount : amount * 1000;
  const std::uint64_t end = os::Milliseconds() + left;
  while (left > 0) {
    os::SleepMilliseconds(static_cast<std::uint32_t>(std::min<std::uint64_t>(left, 60000)));
    BreakCheck();
    const std::uint64_t now = os::Milliseconds();
    left = now >= end ? 0 : end - now;
  }
  return 0;
}

}  // namespace kesh
