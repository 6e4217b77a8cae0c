// Taking away the names of shared objects whose holders are all gone. Each
// kind tells by its own lock discipline whether anybody still holds it; all of
// it runs under the creation lock, so no object is caught half made.
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "os/shared_memory.h"
#include "os/shared_objects.h"

namespace kesh::os {
namespace {

// A queue or an event's FIFO: nobody has it open for reading.
bool UnreadFifo(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == ENXIO;
}

// A segment nobody holds, or the file of a mutex or an event whose holder or
// creator is gone (a mutex file exists only while it is held; a waiter that
// then locks the removed file tries again with the file under the name).
bool UnheldFile(int fd, const struct stat& st) {
  if (detail::UnheldSegment(fd, st)) return true;
  if (static_cast<std::size_t>(st.st_size) == kSegmentMapSize + 4096) return false;  // a held segment
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void RemoveIfUnheld(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !detail::PrivateToUser(st)) return;
  if (S_ISFIFO(st.st_mode)) {
    if (UnreadFifo(path)) ::unlink(path.c_str());
    return;
  }
  if (!S_ISREG(st.st_mode)) return;
  int error = 0;
  const int fd = detail::OpenPrivateFile(path, false, error, &st);
  if (fd < 0) return;
  if (UnheldFile(fd, st) && detail::SameObject(fd, path)) ::unlink(path.c_str());
  ::close(fd);
}

}  // namespace

void RemoveUnheldObjects() {
  detail::CreationLock lock;
  if (!lock.Held()) return;
  const std::string& directory = detail::ObjectDirectory();
  const std::string prefix = detail::HostObjectName("");
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  // A longer namespace ("<prefix>NS.lock" is its creation lock's file) has
  // its own lock: its objects are not ours to judge.
  std::vector<std::string> others;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!name.starts_with(prefix)) continue;
    if (!name.ends_with(".lock"))
      names.push_back(name);
    else if (std::string other = name.substr(0, name.size() - 4); other != prefix)  // not our own lock
      others.push_back(std::move(other));
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    const bool theirs = std::ranges::any_of(others, [&](const std::string& o) { return name.starts_with(o); });
    if (!theirs) RemoveIfUnheld(directory + name);
  }
}

}  // namespace kesh::os
