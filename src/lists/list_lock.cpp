#include "core/breaks.h"
#include "lists/lists.h"

namespace kesh {

// A lock that cannot be opened (refused as another user's) is waited for by
// nobody; the change goes ahead, as it would in a shell without other sessions.
ListLockGuard::ListLockGuard() {
  HoldBreak();
  if (os::OpenMutex("\\SEM\\KESH\\ALIAS.SEM", mutex_) == 0) os::LockMutex(mutex_);
}

ListLockGuard::~ListLockGuard() {
  os::UnlockMutex(mutex_);
  os::CloseMutex(mutex_);
  ArmBreak();
}

}  // namespace kesh
