#include "screen/list_buffer.h"

#include <algorithm>
#include <cstring>

namespace kesh {

void ListBuffer::Attach(os::Handle file) {
  file_ = file;
  valid_ = 0;
  start_ = 0;
  error_ = 0;
  Refresh();
}

void ListBuffer::Refresh() {
  std::int64_t size = 0;
  if (os::HandleSize(file_, size) != 0) size = size_;
  if (size != size_) valid_ = 0;  // what the window holds may be stale
  size_ = size;
}

void ListBuffer::Fill(std::int64_t start) {
  start_ = std::max<std::int64_t>(start, 0);
  std::size_t got = 0;
  const int rc = os::ReadAt(file_, start_, block_.data(), block_.size(), got);
  if (rc != 0 && rc != os::kErrorInterrupted) error_ = rc;
  valid_ = got;
  // A file that shrank: what lies past its end is gone.
  if (start_ + static_cast<std::int64_t>(got) < size_ && got < block_.size())
    size_ = start_ + static_cast<std::int64_t>(got);
}

int ListBuffer::Slide(std::int64_t offset) {
  if (offset < 0 || offset >= size_) return -1;
  const auto block = static_cast<std::int64_t>(kBlock), half = static_cast<std::int64_t>(kHalf);
  if (valid_ == block_.size() && offset >= start_ + block && offset < start_ + block + half) {
    // One half step forward: the second half moves down, the new half is read.
    std::memmove(block_.data(), block_.data() + kHalf, kBlock - kHalf);
    start_ += half;
    std::size_t got = 0;
    const int rc = os::ReadAt(file_, start_ + half, block_.data() + kHalf, kBlock - kHalf, got);
    if (rc != 0 && rc != os::kErrorInterrupted) error_ = rc;
    valid_ = kHalf + got;
  } else if (valid_ > 0 && offset < start_ && offset >= start_ - half) {
    Fill(std::max<std::int64_t>(start_ - half, 0));  // one half step back
  } else {
    Fill(offset - offset % block);  // a far jump: whole blocks
  }
  if (offset >= start_ && offset < start_ + static_cast<std::int64_t>(valid_))
    return static_cast<unsigned char>(block_[static_cast<std::size_t>(offset - start_)]);
  return -1;
}

std::string_view ListBuffer::WindowAt(std::int64_t offset) {
  if (offset < 0 || offset >= size_) return {};
  if (offset < start_ || offset + static_cast<std::int64_t>(kHalf) > start_ + static_cast<std::int64_t>(valid_))
    Fill(offset);
  const auto at = static_cast<std::size_t>(offset - start_);
  return std::string_view(block_).substr(at, valid_ - std::min(valid_, at));
}

}  // namespace kesh
