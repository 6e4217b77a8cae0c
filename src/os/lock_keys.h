// The lock keys of the keyboard (Caps, Num and Scroll Lock), where the
// terminal offers their state: the Linux virtual console.
#pragma once

namespace kesh::os {

struct LockKeys {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

// 0, or the system error (not supported on a terminal that has no lock-key
// state to offer, such as a terminal emulator or no terminal at all).
int ReadLockKeys(LockKeys& keys);
int WriteLockKeys(const LockKeys& keys);

}  // namespace kesh::os
