// Lock keys through the console's keyboard flags (KDGKBLED/KDSKBLED): the
// flags, not the lights, so the keys behave as if pressed.
#include "os/lock_keys.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "os/errors.h"

namespace kesh::os {
namespace {

// The console the shell runs on: standard input when it is one, else the
// controlling terminal.
class Console {
 public:
  Console() {
    char flags = 0;
    if (::ioctl(0, KDGKBLED, &flags) == 0) {
      fd_ = 0;
      return;
    }
    opened_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    fd_ = opened_;
  }
  ~Console() {
    if (opened_ >= 0) ::close(opened_);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  int opened_ = -1;
};

int KeyboardError(int error) {
  return error == ENOTTY || error == EINVAL || error == ENXIO || error == ENOENT ? kErrorNotSupported
                                                                                 : ErrorFromErrno(error);
}

}  // namespace

int ReadLockKeys(LockKeys& keys) {
  const Console console;
  char flags = 0;
  if (console.fd() < 0 || ::ioctl(console.fd(), KDGKBLED, &flags) != 0)
    return KeyboardError(console.fd() < 0 ? ENOTTY : errno);
  keys.caps = (flags & K_CAPSLOCK) != 0;
  keys.num = (flags & K_NUMLOCK) != 0;
  keys.scroll = (flags & K_SCROLLLOCK) != 0;
  return 0;
}

int WriteLockKeys(const LockKeys& keys) {
  const Console console;
  char flags = 0;
  if (console.fd() < 0 || ::ioctl(console.fd(), KDGKBLED, &flags) != 0)
    return KeyboardError(console.fd() < 0 ? ENOTTY : errno);
  flags = static_cast<char>(flags & ~(K_CAPSLOCK | K_NUMLOCK | K_SCROLLLOCK));
  if (keys.caps) flags = static_cast<char>(flags | K_CAPSLOCK);
  if (keys.num) flags = static_cast<char>(flags | K_NUMLOCK);
  if (keys.scroll) flags = static_cast<char>(flags | K_SCROLLLOCK);
  if (::ioctl(console.fd(), KDSKBLED, static_cast<unsigned long>(static_cast<unsigned char>(flags))) != 0)
    return KeyboardError(errno);
  return 0;
}

}  // namespace kesh::os
