#include "core/breaks.h"
#include "lists/lists.h"

namespace kesh {

// When the lock's name is held by an object that is not ours (another user
// created it first), changing the list unlocked would let this user's shells
// overwrite each other's changes: the per-user creation lock, which every
// shell with shared lists can take, serves in its place.
ListLockGuard::ListLockGuard() {
  HoldBreak();
  if (os::OpenMutex("\\SEM\\KESH\\ALIAS.SEM", mutex_) == 0 && os::LockMutex(mutex_) == 0) return;
  fallback_.emplace();
}

ListLockGuard::~ListLockGuard() {
  os::UnlockMutex(mutex_);
  os::CloseMutex(mutex_);
  fallback_.reset();
  ArmBreak();
}

}  // namespace kesh
