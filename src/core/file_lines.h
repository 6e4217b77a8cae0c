// The lines of an open plain file, each exactly as ReadLine gives it from a
// file (CR LF, LF or CR end a line, a line longer than max is cut there and
// its rest is the next line, Ctrl+Z ends the file), read through one large
// buffer instead of a few system calls a line. The handle's position is not
// moved.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "os/files.h"

namespace kesh {

class FileLines {
 public:
  FileLines(os::Handle handle, std::int64_t start, std::size_t max);
  // The next line into line; false at the end of the file.
  bool Next(std::string& line);
  // The offset just after the last line taken.
  std::int64_t Position() const { return position_; }

 private:
  void Fill(std::size_t wanted);  // wanted bytes from at_ on, or all up to the end

  os::Handle handle_;
  std::size_t max_;
  std::size_t chunk_;  // the size of the next read
  std::string buffer_;
  std::size_t at_ = 0;     // where the next line starts in buffer_
  std::int64_t position_;  // the file offset of buffer_[at_]
  std::int64_t readTo_;    // the file offset after buffer_'s last byte
  bool ended_ = false;
};

}  // namespace kesh
