// Inspecting program files before they are started.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/process.h"

namespace kesh::os {

ProgramFileFacts ProbeProgramFile(const std::string& hostPath) {
  ProgramFileFacts facts;
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return facts;
  facts.exists = true;
  facts.executable = ::access(hostPath.c_str(), X_OK) == 0;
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

ExecutableFormat ReadExecutableFormat(const std::string& hostPath) {
  char head[4] = {};
  const long got = ReadHead(hostPath, head, sizeof head);
  if (got < 0) return ExecutableFormat::Unreadable;
  if (got >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return ExecutableFormat::Elf;
  if (got >= 2 && head[0] == '#' && head[1] == '!') return ExecutableFormat::Script;
  if (got >= 2 && head[0] == 'M' && head[1] == 'Z') return ExecutableFormat::DosOrWindows;
  return ExecutableFormat::Other;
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
