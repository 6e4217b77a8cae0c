// The viewer's window over a file: one block read with positioned reads, moved
// by half blocks while scrolling and by whole blocks for a far jump, so a file
// of any size is shown with one allocation.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "os/files.h"

namespace kesh {

class ListBuffer {
 public:
  static constexpr std::size_t kBlock = 65520;
  static constexpr std::size_t kHalf = kBlock / 2;

  ListBuffer() : block_(kBlock, '\0') {}
  void Attach(os::Handle file);
  // Takes the file's present size again and drops the window when the file
  // changed under it (grown, shrunk or rewritten).
  void Refresh();
  std::int64_t Size() const { return size_; }
  // The byte at offset, or -1 past the end of the file (or after a read error,
  // kept in Error()).
  int At(std::int64_t offset) {
    if (offset >= start_ && offset < start_ + static_cast<std::int64_t>(valid_))
      return static_cast<unsigned char>(block_[static_cast<std::size_t>(offset - start_)]);
    return Slide(offset);
  }
  // A window of the file read from offset (for the search): the view stays
  // valid until the next call.
  std::string_view WindowAt(std::int64_t offset);
  int Error() const { return error_; }
  // Bytes read from the file so far (each half step reads only the new half).
  std::uint64_t BytesRead() const { return bytesRead_; }
  void ClearError() { error_ = 0; }

 private:
  int Slide(std::int64_t offset);
  void StepBack();
  void Fill(std::int64_t start);

  os::Handle file_ = -1;
  std::string block_;
  std::int64_t start_ = 0;  // file offset of block_[0]
  std::size_t valid_ = 0;   // bytes of block_ that hold file data
  std::int64_t size_ = 0;
  int error_ = 0;
  std::uint64_t bytesRead_ = 0;
};

}  // namespace kesh
