// Weak stand-ins for the parts of the platform layer that have not landed yet
// (system error texts, shared memory and semaphores). Deliberately minimal.
#include <cerrno>
#include <string>

#include "os/errors.h"
#include "os/shared_memory.h"

// Weak definitions that let callers of the platform layer link. Errors become numbers and plain
// texts, while shared memory and events cannot be created or opened. Mutex calls report success
// but lock nothing.
#define WEAK [[gnu::weak]]

namespace kesh::os {

WEAK int ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES: case EPERM: case EISDIR: return kErrorAccessDenied;
    case EEXIST: return kErrorFileExists;
    case ENOSPC: return kErrorDiskFull;
    case EBADF: return kErrorInvalidHandle;
    // Every other value ends here, 0 included, so call this only after a failure.
    default: return kErrorInvalidParameter;
  }
}
WEAK std::string SystemMessage(int number, std::string_view insertion) {
  // The space appears only with an insertion: 5 and "x" give "SYS5: system error x".
  return "SYS" + std::to_string(number) + ": system error" + (insertion.empty() ? "" : " ") + std::string(insertion);
}

WEAK int OpenSharedMemory(std::string_view, SharedMemory&) { return kErrorFileNotFound; }
// Not kErrorAlreadyExists, so CreateSegment stops after its first name instead of trying sixteen.
WEAK int CreateSharedMemory(std::string_view, SharedMemory&) { return kErrorNotEnoughMemory; }
WEAK void CloseSharedMemory(SharedMemory&) {}
WEAK bool SharedMemoryExists(std::string_view) { return false; }
WEAK int OpenMutex(std::string_view, NamedMutex&) { return 0; }
WEAK int LockMutex(NamedMutex&) { return 0; }
WEAK void UnlockMutex(NamedMutex&) {}
WEAK void CloseMutex(NamedMutex&) {}
WEAK int CreateEvent(std::string_view, NamedEvent&) { return kErrorNotEnoughMemory; }
WEAK int OpenEvent(std::string_view, NamedEvent&) { return 187; }
WEAK int PostEvent(NamedEvent&) { return 0; }
// Returns at once, without waiting.
WEAK int WaitEvent(NamedEvent&, int) { return 640; }
WEAK void CloseEvent(NamedEvent&) {}
WEAK bool EventExists(std::string_view) { return false; }

}  // namespace kesh::os
