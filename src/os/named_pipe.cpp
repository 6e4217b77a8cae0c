// Named pipes over Unix stream sockets. A socket is duplex, tells each end
// when the other has gone (end of file, broken pipe), and never lets a
// writer read back its own data, as a FIFO opened for both would. The maker
// listens; the first read or write of its handle accepts the one connection
// and puts it behind the handle's number. The name is removed then (or when
// the handle closes unconnected); a name left by a shell that died is met by
// a refused connection and made afresh.
#include "os/process_info.h"
#include "os/named_pipe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/shared_objects.h"
#include "os/signals.h"
#include "text/ascii.h"

namespace kesh::os {
namespace {

// A pipe this shell made, still waiting for its other end.
struct Listener {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};

std::map<Handle, Listener>& Listeners() {
  static std::map<Handle, Listener> listeners;
  return listeners;
}

bool AddressFor(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// True when the socket's other end runs as this user.
bool PeerIsUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == static_cast<uid_t>(EffectiveUserId());
}

// Connects without waiting: the descriptor, or -1 with errno set.
int ConnectTo(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Removes the name while it is still the listener's own socket (call with the
// creation lock held).
void RemoveName(const Listener& listener) {
  struct stat st {};
  if (::lstat(listener.path.c_str(), &st) == 0 && st.st_dev == listener.device && st.st_ino == listener.inode)
    ::unlink(listener.path.c_str());
}

int Listen(const sockaddr_un& address, const std::string& path, Handle& out) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return detail::ObjectError(errno);
  const mode_t mask = ::umask(0177);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bindError = errno;
  ::umask(mask);
  struct stat st {};
  if (bound != 0 || ::listen(fd, 1) != 0 || ::lstat(path.c_str(), &st) != 0) {
    const int err = bound != 0 ? bindError : errno;
    if (bound == 0) ::unlink(path.c_str());
    ::close(fd);
    return detail::ObjectError(err);
  }
  Listeners()[fd] = Listener{path, st.st_dev, st.st_ino};
  out = fd;
  return 0;
}

}  // namespace

bool IsPipeName(std::string_view name) {
  return name.size() > 6 && (name[0] == '\\' || name[0] == '/') && EqualNoCase(name.substr(1, 4), "PIPE") &&
         (name[5] == '\\' || name[5] == '/');
}

int OpenNamedPipe(std::string_view name, Handle& out) {
  out = -1;
  const std::string path = detail::HostObjectPath(name);
  sockaddr_un address;
  if (!AddressFor(path, address)) return kErrorFilenameExceedRange;
  const detail::CreationLock lock;
  if (!lock.Held()) return lock.Error();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    // Only the user's own socket is connected to or cleared away.
    if (!S_ISSOCK(st.st_mode) || !detail::PrivateToUser(st)) return kErrorAccessDenied;
    const int fd = ConnectTo(address);
    if (fd >= 0) {
      if (PeerIsUser(fd)) {
        out = fd;
        return 0;
      }
      ::close(fd);
      return kErrorAccessDenied;
    }
    if (errno == EAGAIN) return kErrorBusy;
    if (errno != ECONNREFUSED) return detail::ObjectError(errno);
    ::unlink(path.c_str());  // left by a shell that has gone
  }
  return Listen(address, path, out);
}

int AwaitPipePeer(Handle h) {
  const auto waiting = Listeners().find(h);
  if (waiting == Listeners().end()) return 0;
  int connection = -1;
  while (connection < 0) {
    if (WaitReadable(h, -1) < 0) return kErrorInterrupted;
    connection = ::accept4(h, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0 && errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) return ErrorFromErrno(errno);
    if (connection >= 0 && !PeerIsUser(connection)) {
      ::close(connection);
      connection = -1;
    }
  }
  {
    const detail::CreationLock lock;
    RemoveName(waiting->second);
  }
  Listeners().erase(waiting);
  const int moved = ::dup3(connection, h, O_CLOEXEC);
  const int err = errno;
  ::close(connection);
  return moved < 0 ? ErrorFromErrno(err) : 0;
}

void ReleasePipeName(Handle h) {
  const auto waiting = Listeners().find(h);
  if (waiting == Listeners().end()) return;
  {
    const detail::CreationLock lock;
    RemoveName(waiting->second);
  }
  Listeners().erase(waiting);
}

void ForgetNamedPipesOfParent() { Listeners().clear(); }

bool NamedPipesWaiting() { return !Listeners().empty(); }

}  // namespace kesh::os
