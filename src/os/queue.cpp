/*
 * Carries one-line records between processes through FIFOs. The creator opens the FIFO and keeps
 * its handle; a writer opens it by name, sends one line and closes it. Reading moves bytes from
 * the FIFO into the queue's pending text and cuts records from there, so a line may arrive in
 * pieces.
 */
#include "os/files.h"
#include "os/queue.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/shared_memory.h"
#include "os/shared_objects.h"

namespace kesh::os {
namespace {

// Monotonic, so setting the system clock neither stretches nor cuts a wait.
std::int64_t NowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// With "a\nb" pending, the record is "a" and "b" stays until its line end arrives.
bool TakeRecord(NamedQueue& queue, std::string& record) {
  const std::size_t end = queue.pending.find('\n');
  if (end == std::string::npos) return false;
  record = queue.pending.substr(0, end);
  queue.pending.erase(0, end + 1);
  return true;
}

void ReadAvailable(NamedQueue& queue) {
  char buffer[512];
  ssize_t n;
  while ((n = ::read(queue.fd, buffer, sizeof buffer)) > 0) queue.pending.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::string QueueHostPath(std::string_view name) { return detail::HostObjectPath(name); }

int CreateQueue(std::string_view name, NamedQueue& out) {
  // Held to the end, so that no other creator taking this lock comes between the unlink, mkfifo
  // and open.
  detail::CreationLock lock;
  if (!lock.Held()) return lock.Error();
  const std::string path = QueueHostPath(name);
  ::unlink(path.c_str());
  if (::mkfifo(path.c_str(), 0600) != 0) return detail::ObjectError(errno);
  // Opened for writing too, the FIFO keeps a writer of its own: reads do not meet end of file when
  // the last sender closes. O_NONBLOCK lets ReadAvailable stop once the FIFO is empty.
  const int fd = MoveToPrivateHandle(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
  if (fd < 0 || !detail::PrivateToUser(fd)) {
    if (fd >= 0) ::close(fd);
    ::unlink(path.c_str());
    return kErrorAccessDenied;
  }
  out = NamedQueue{fd, std::string(name), {}};
  return 0;
}

int WriteQueue(std::string_view name, std::string_view record) {
  const int fd = ::open(QueueHostPath(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  // A non-blocking open for writing gives ENXIO when nobody holds the FIFO open for reading, so a
  // name left by a dead reader counts as no queue.
  if (fd < 0) return errno == ENXIO ? kErrorFileNotFound : detail::ObjectError(errno);
  struct stat st {};
  // Checks the opened handle rather than the path, which could name something else by now.
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || !detail::PrivateToUser(st)) {
    ::close(fd);
    return kErrorAccessDenied;
  }
  std::string line(record);
  line += '\n';
  ssize_t n;
  do n = ::write(fd, line.data(), line.size());
  while (n < 0 && errno == EINTR);
  const int error = n == static_cast<ssize_t>(line.size()) ? 0 : detail::ObjectError(errno);
  ::close(fd);
  return error;
}

int ReadQueue(NamedQueue& queue, std::string& record, int timeoutMs) {
  if (!queue.IsOpen()) return kErrorInvalidHandle;
  const std::int64_t deadline = NowMs() + timeoutMs;
  // A wake-up may bring only part of a line, or a signal may end the poll, so each round waits
  // just for the time left: of 500 ms, 300 remain after 200. With a timeout of 0 the queue is
  // still read once.
  for (;;) {
    ReadAvailable(queue);
    if (TakeRecord(queue, record)) return 0;
    int wait = -1;
    if (timeoutMs >= 0) {
      const std::int64_t left = deadline - NowMs();
      if (left <= 0) return kErrorTimeout;
      wait = static_cast<int>(left);
    }
    pollfd p{queue.fd, POLLIN, 0};
    if (::poll(&p, 1, wait) < 0 && errno != EINTR) return detail::ObjectError(errno);
  }
}

void PurgeQueue(NamedQueue& queue) {
  if (!queue.IsOpen()) return;
  // Drains the FIFO first, so records not yet read are dropped along with the buffered ones.
  ReadAvailable(queue);
  queue.pending.clear();
}

void CloseQueue(NamedQueue& queue) {
  if (!queue.IsOpen()) return;
  ::unlink(QueueHostPath(queue.name).c_str());
  ::close(queue.fd);
  queue = NamedQueue{};
}

}  // namespace kesh::os
