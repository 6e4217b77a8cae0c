// DATE: show the date and ask for a new one, in the country's date order.
#include <string>

#include "core/commands.h"
#include "core/messages.h"
#include "expand/dates.h"
#include "syscmds/clock_question.h"
#include "text/command_text.h"

namespace kesh {
namespace {

int ParseDate(const std::string& text, os::DateTime& when) {
  int month = 0, day = 0, year = 0;
  if (ParseDateFields(text, month, day, year) < 3) return kInvalidDate;
  if (year < 80)
    year += 2000;
  else if (year < 100)
    year += 1900;
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return kInvalidDate;
  when.year = year;
  when.month = month;
  when.day = day;
  return 0;
}

}  // namespace

int CmdDate(int argc, char** argv) {
  const std::string prompt = "\nNew date (" + std::string(DateOrderName(Country().dateOrder)) + "): ";
  return AskClockValue(ArgumentText(argc, argv), prompt, kInvalidDate, ParseDate);
}

}  // namespace kesh
