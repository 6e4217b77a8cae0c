/*
 * Builds the names by which separate shells find the same shared objects, so equal arguments must
 * give equal text in each process.
 */
#include "lists/segment_names.h"

namespace kesh {

std::string ThreeDigits(std::int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  // Pads the digits alone, the sign is added after: 7 gives "007", -7 gives "-007".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return number < 0 ? "-" + digits : digits;
}

std::string ListSegmentName(char letter, bool local, std::int64_t session) {
  std::string name = "\\SHAREMEM\\";
  name += letter;
  name += "KESH-16";
  // Without this suffix all sessions share one segment.
  if (local) name += "." + ThreeDigits(session);
  return name;
}

std::string ShellSegmentName(std::int64_t session, int number) {
  return "\\SHAREMEM\\KESH-16\\SHELL" + ThreeDigits(session) + "." + ThreeDigits(number);
}

std::string TerminationQueueName(std::int64_t session, std::int64_t process) {
  return "\\QUEUES\\KESH\\TQ" + ThreeDigits(session) + "." + ThreeDigits(process);
}

}  // namespace kesh
