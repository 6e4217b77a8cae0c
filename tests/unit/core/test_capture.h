// Test fixtures that point a standard handle at a temporary file (or a
// pseudo-terminal) and read back what was written to it.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "os/files.h"
#include "core/format.h"

namespace kesh::testing_support {

inline std::string TempDirectory() {
  const char* root = std::getenv("KESH_UNIT_TMP");
  std::string base = root && *root ? root : "/tmp";
  ::mkdir(base.c_str(), 0700);
  std::string pattern = base + "/msgXXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// While alive, handle `target` writes to a fresh file (or reads from one
// holding `input`). Text() flushes the shell's output and returns the file.
class CapturedHandle {
 public:
  explicit CapturedHandle(int target, const std::string& input = "", bool readOnly = false) : target_(target) {
    FlushOutput();
    directory_ = TempDirectory();
    path_ = directory_ + "/handle" + std::to_string(target);
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (!input.empty() && ::write(fd, input.data(), input.size()) < 0) std::abort();
    ::lseek(fd, 0, SEEK_SET);
    const int use = readOnly ? ::open(path_.c_str(), O_RDONLY) : fd;
    saved_ = ::dup(target);
    ::dup2(use, target);
    os::NoteStandardHandlesChanged();  // handles swapped behind the layer
    if (use != fd) ::close(use);
    ::close(fd);
  }
  ~CapturedHandle() {
    try {
      FlushOutput();
    } catch (...) {
    }
    Restore();
  }
  CapturedHandle(const CapturedHandle&) = delete;
  CapturedHandle& operator=(const CapturedHandle&) = delete;

  std::string Text() const {
    FlushOutput();
    std::string out;
    const int fd = ::open(path_.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
  }
  // Puts the handle back and returns what was written: for handle 1, test
  // failures are only visible after this.
  std::string Release() {
    std::string text = Text();
    Restore();
    return text;
  }
  // Points another handle at the same open file (as "2>&1" does).
  void Share(int other) {
    FlushOutput();
    sharedSaved_ = ::dup(other);
    shared_ = other;
    ::dup2(target_, other);
    os::NoteStandardHandlesChanged();  // handles swapped behind the layer
  }
  void Unshare() {
    if (shared_ < 0) return;
    FlushOutput();
    ::dup2(sharedSaved_, shared_);
    os::NoteStandardHandlesChanged();  // handles swapped behind the layer
    ::close(sharedSaved_);
    shared_ = -1;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    Unshare();
    ::dup2(saved_, target_);
    os::NoteStandardHandlesChanged();  // handles swapped behind the layer
    ::close(saved_);
    saved_ = -1;
    ::unlink(path_.c_str());
    ::rmdir(directory_.c_str());
  }

  int target_;
  int saved_ = -1;
  int shared_ = -1;
  int sharedSaved_ = -1;
  std::string directory_;
  std::string path_;
};

}  // namespace kesh::testing_support
