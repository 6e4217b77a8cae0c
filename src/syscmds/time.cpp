// TIME: show the time and ask for a new one; "A" or "P" in the text reads it
// on the 12-hour clock.
#include <array>
#include <string>

#include "core/commands.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "syscmds/clock_question.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

int ParseTime(const std::string& text, os::DateTime& when) {
  std::array<long, 3> fields{};
  if (ScanThreeNumbers(text, fields) < 2) return kInvalidTime;
  long hours = fields[0];
  const std::string upper = UpperCopy(text);
  const bool am = upper.find('A') != std::string::npos;
  const bool pm = upper.find('P') != std::string::npos;
  if ((am || pm) && (hours < 1 || hours > 12)) return kInvalidTime;
  if (am && hours == 12) hours = 0;
  if (pm && hours < 12) hours += 12;
  if (hours > 23 || fields[1] > 59 || fields[2] > 59) return kInvalidTime;
  when.hour = static_cast<int>(hours);
  when.minute = static_cast<int>(fields[1]);
  when.second = static_cast<int>(fields[2]);
  return 0;
}

}  // namespace

int CmdTime(int argc, char** argv) {
  return AskClockValue(ArgumentText(argc, argv), "\nNew time (hh:mm:ss): ", kInvalidTime, ParseTime);
}

}  // namespace kesh
