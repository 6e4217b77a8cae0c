/*
 * Gathers what the process can tell of itself: ids, terminal kind, uptime and program path.
 * ReadProcessInfo fills one record, taking the process id from OwnProcessId, whose cache a fork
 * clears. The version numbers, boot drive and thread id are constants.
 */
#include "os/process_info.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/auxv.h>
#include <unistd.h>
#include <vector>

#include "os/paths.h"

namespace kesh::os {

namespace {

pid_t gOwnId = 0;

void ForgetOwnId() { gOwnId = 0; }

}  // namespace

std::int64_t OwnProcessId() {
  if (gOwnId == 0) {
    // Without the fork handler a child would go on returning its parent's id, so when registering
    // fails nothing is cached.
    static const bool registered = ::pthread_atfork(nullptr, nullptr, ForgetOwnId) == 0;
    gOwnId = registered ? ::getpid() : 0;
    if (!registered) return ::getpid();
  }
  return gOwnId;
}

unsigned EffectiveUserId() {
  static const unsigned user = [] {
    // getauxval returns 0 for a missing entry, which is also root's id; only errno tells the two
    // apart.
    errno = 0;
    const unsigned long fromStart = ::getauxval(AT_EUID);
    return errno == 0 ? static_cast<unsigned>(fromStart) : static_cast<unsigned>(::geteuid());
  }();
  return user;
}

ProcessInfo ReadProcessInfo() {
  ProcessInfo p;
  p.processId = OwnProcessId();
  p.parentProcessId = ::getppid();
  p.threadId = 1;
  p.sessionId = ::getsid(0);
  const char* term = std::getenv("TERM");
  p.processType = term && std::strcmp(term, "linux") == 0 ? 0 : 2;
  p.bootDrive = 'C';
  p.osMajor = 20;
  p.osMinor = 30;
  p.revision = 'A';
  struct timespec up {};
  if (::clock_gettime(CLOCK_BOOTTIME, &up) == 0) p.secondsSinceBoot = static_cast<std::uint32_t>(up.tv_sec);
  p.windowHandle = 0;
  return p;
}

std::string ProgramPath() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "C:\\KESH";
  return ShellName(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

}  // namespace kesh::os
