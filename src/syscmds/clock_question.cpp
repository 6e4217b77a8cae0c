#include "syscmds/clock_question.h"

#include "core/format.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "os/errors.h"
#include "syscmds/answer_line.h"

namespace kesh {
namespace {

constexpr std::size_t kAnswerMax = 10;

// 0 when set; 1 to ask again; another value ends the command with it.
int TrySet(const std::string& text, int invalidError, const ClockFieldParser& parse) {
  os::DateTime when = os::Now();
  if (parse(text, when) != 0) {
    ReportError(invalidError, text);
    return 1;
  }
  when.hundredths = 0;
  const int error = os::SetDateTime(when);
  if (error == 0) return 0;
  // Without the right to set the clock asking again cannot help.
  if (error == os::kErrorAccessDenied) return ReportError(error);
  ReportError(invalidError, text);
  return 1;
}

}  // namespace

int AskClockValue(std::string_view args, std::string_view prompt, int invalidError, const ClockFieldParser& parse) {
  std::string text(args.substr(0, std::min(args.size(), kAnswerMax)));
  if (text.empty()) {
    const os::DateTime now = os::Now();
    Print("%s  %s", FormatLongDate(now), FormatClockTime(now, !TwelveHourClock()));
  }
  int failed = 0;
  for (;;) {
    if (!text.empty()) {
      const int result = TrySet(text, invalidError, parse);
      if (result != 1) return result;
      failed = 2;
    }
    Print("%s", prompt);
    if (!ReadAnswerLine(text, kAnswerMax) || text.empty()) return failed;
  }
}

}  // namespace kesh
