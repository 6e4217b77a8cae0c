// The shared frame of DATE and TIME: show the date and time, ask for a new
// value, and ask again after a refusal until a value is set or an empty line
// (or the end of input) ends it.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "os/clock.h"

namespace kesh {

// Applies text to when: 0, or the error to report with the text.
using ClockFieldParser = std::function<int(const std::string& text, os::DateTime& when)>;

// args: the command's argument text (its first 10 characters are the first
// answer). prompt: the question, "\n" first. invalidError: reported with a
// text that does not parse or that the system refuses.
int AskClockValue(std::string_view args, std::string_view prompt, int invalidError, const ClockFieldParser& parse);

}  // namespace kesh
