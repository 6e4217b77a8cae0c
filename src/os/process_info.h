// Facts about this process gathered once at start-up.
#pragma once
#include <cstdint>
#include <string>

namespace kesh::os {

struct ProcessInfo {
  std::int64_t processId = 0;
  std::int64_t parentProcessId = 0;
  std::int64_t threadId = 1;
  std::int64_t sessionId = 0;
  int processType = 2;  // 0 full screen, 2 windowed
  char bootDrive = 'C';
  int osMajor = 20;
  int osMinor = 30;
  char revision = 'A';
  std::uint32_t secondsSinceBoot = 0;
  std::uint32_t windowHandle = 0;
  int OsVersionNumber() const { return 10 * osMajor + osMinor; }
};

ProcessInfo ReadProcessInfo();
// This process's id, asked of the system once (and again in a forked copy):
// the lock and segment code asks for it at every step.
std::int64_t OwnProcessId();
// This process's effective user id: it never changes its user, and the
// system hands the id over with the program, so asking costs no call.
unsigned EffectiveUserId();
// Full shell name of the running program file.
std::string ProgramPath();

}  // namespace kesh::os
