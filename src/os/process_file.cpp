// Inspecting program files before they are started.
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "os/process.h"

namespace kesh::os {

namespace {

// The status the last probe saw, taken by the format read that follows it
// (the program search probes, then the start reads the head): one stat for
// both. Used once, so an older probe never stands for the file.
struct LastProbe {
  std::string hostPath;
  struct stat st {};
};
LastProbe gLastProbe;

// The formats of program files read so far, each with the status it was read
// under: a program started again costs no open and read of its head while
// it is the same file, unchanged.
struct KnownFormat {
  dev_t device;
  ino_t inode;
  off_t size;
  struct timespec modified, changed;
  ExecutableFormat format;
};
std::unordered_map<std::string, KnownFormat>& KnownFormats() {
  static std::unordered_map<std::string, KnownFormat> known;
  return known;
}

bool Same(const KnownFormat& k, const struct stat& st) {
  return k.device == st.st_dev && k.inode == st.st_ino && k.size == st.st_size &&
         k.modified.tv_sec == st.st_mtim.tv_sec && k.modified.tv_nsec == st.st_mtim.tv_nsec &&
         k.changed.tv_sec == st.st_ctim.tv_sec && k.changed.tv_nsec == st.st_ctim.tv_nsec;
}

// Whether this process may run each program file asked about, with the
// status it was asked under: a change of mode, owner or access list changes
// the file's change time, and the process never changes its user.
struct KnownExecutable {
  KnownFormat file;  // the status (its format unused)
  bool executable;
};
std::unordered_map<std::string, KnownExecutable>& KnownExecutables() {
  static std::unordered_map<std::string, KnownExecutable> known;
  return known;
}

KnownFormat StatusKey(const struct stat& st) {
  return KnownFormat{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, ExecutableFormat::Unreadable};
}

// A change within the same tick of the file-system clock as the one before
// leaves the change time as it was: an answer is kept only for a file left
// alone for a while.
bool SettledSince(const struct timespec& changed) {
  constexpr long long kMarginNs = 50'000'000;  // a few ticks of the coarse clock
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return (now.tv_sec - changed.tv_sec) * 1'000'000'000LL + (now.tv_nsec - changed.tv_nsec) >= kMarginNs;
}

bool MayExecute(const std::string& hostPath, const struct stat& st) {
  auto& known = KnownExecutables();
  if (const auto it = known.find(hostPath); it != known.end() && Same(it->second.file, st))
    return it->second.executable;
  const bool executable = ::access(hostPath.c_str(), X_OK) == 0;
  if (!SettledSince(st.st_ctim)) return executable;
  if (known.size() >= 512) known.clear();
  known.insert_or_assign(hostPath, KnownExecutable{StatusKey(st), executable});
  return executable;
}

}  // namespace

ProgramFileFacts ProbeProgramFile(const std::string& hostPath) {
  ProgramFileFacts facts;
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return facts;
  facts.exists = true;
  facts.executable = MayExecute(hostPath, st);
  gLastProbe = LastProbe{hostPath, st};
  return facts;
}

namespace {

// Reads up to size bytes from the start of the file; -1 when it cannot be opened.
long ReadHead(const std::string& hostPath, char* buffer, std::size_t size) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t got = 0;
  while (got < size) {
    const ssize_t r = ::read(fd, buffer + got, size - got);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  return static_cast<long>(got);
}

}  // namespace

namespace {

ExecutableFormat ReadFormat(const std::string& hostPath) {
  char head[4] = {};
  const long got = ReadHead(hostPath, head, sizeof head);
  if (got < 0) return ExecutableFormat::Unreadable;
  if (got >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return ExecutableFormat::Elf;
  if (got >= 2 && head[0] == '#' && head[1] == '!') return ExecutableFormat::Script;
  if (got >= 2 && head[0] == 'M' && head[1] == 'Z') return ExecutableFormat::DosOrWindows;
  return ExecutableFormat::Other;
}

}  // namespace

ExecutableFormat ReadExecutableFormat(const std::string& hostPath) {
  struct stat st {};
  const bool probed = gLastProbe.hostPath == hostPath;
  if (probed)
    st = gLastProbe.st;
  else if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return ReadFormat(hostPath);
  gLastProbe = LastProbe{};
  auto& known = KnownFormats();
  if (const auto it = known.find(hostPath); it != known.end() && Same(it->second, st)) return it->second.format;
  const ExecutableFormat format = ReadFormat(hostPath);
  if (format == ExecutableFormat::Unreadable) return format;
  if (known.size() >= 256) known.clear();
  known.insert_or_assign(hostPath, KnownFormat{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, format});
  return format;
}

bool ReadFirstLine(const std::string& hostPath, std::size_t max, std::string& line) {
  std::string buffer(max, '\0');
  const long got = ReadHead(hostPath, buffer.data(), max);
  if (got < 0) return false;
  buffer.resize(static_cast<std::size_t>(got));
  const auto end = buffer.find_first_of("\r\n\x1a");
  line = buffer.substr(0, end);
  return true;
}

}  // namespace kesh::os

#include <cstdlib>

namespace kesh::os {

std::string TakeStartupVariable(const char* name) {
  const char* value = std::getenv(name);
  std::string text = value ? value : "";
  if (value) ::unsetenv(name);
  return text;
}

}  // namespace kesh::os
