// Names of the shared objects of the lists and of the per-shell segment.
#pragma once
#include <cstdint>
#include <string>

namespace kesh {

// "\SHAREMEM\AKESH-16" for letter 'A' (global), with ".%03d" of the session
// when local.
std::string ListSegmentName(char letter, bool local, std::int64_t session);
// "\SHAREMEM\KESH-16\SHELL%03d.%03d".
std::string ShellSegmentName(std::int64_t session, int number);
// "\QUEUES\KESH\TQ%03d.%03d".
std::string TerminationQueueName(std::int64_t session, std::int64_t process);
// "%03d": at least three digits, the full width of large ids.
std::string ThreeDigits(std::int64_t number);

// Closes this shell's per-shell segment (at exit).
void ReleaseShellSegment(bool processEnding = false);

}  // namespace kesh
