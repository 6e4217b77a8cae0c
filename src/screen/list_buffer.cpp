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
  bytesRead_ += got;
  if (rc != 0 && rc != os::kErrorInterrupted) error_ = rc;
  valid_ = got;
  // A file that shrank: what lies past its end is gone. (After a read error
  // the size stays: the status line reports the error.)
  if (rc == 0 && start_ + static_cast<std::int64_t>(got) < size_ && got < block_.size())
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
    bytesRead_ += got;
    if (rc != 0 && rc != os::kErrorInterrupted) error_ = rc;
    valid_ = kHalf + got;
  } else if (valid_ > 0 && offset < start_ && offset >= start_ - half) {
    StepBack();
  } else {
    Fill(offset - offset % block);  // a far jump: whole blocks
  }
  if (offset >= start_ && offset < start_ + static_cast<std::int64_t>(valid_))
    return static_cast<unsigned char>(block_[static_cast<std::size_t>(offset - start_)]);
  return -1;
}

// One half step back: what the window holds moves up, and only the part in
// front of it (half a block, less near the start of the file) is read.
void ListBuffer::StepBack() {
  const std::int64_t newStart = std::max<std::int64_t>(start_ - static_cast<std::int64_t>(kHalf), 0);
  const auto shift = static_cast<std::size_t>(start_ - newStart);
  const std::size_t kept = std::min(valid_, kBlock - shift);
  std::memmove(block_.data() + shift, block_.data(), kept);
  std::size_t got = 0;
  const int rc = os::ReadAt(file_, newStart, block_.data(), shift, got);
  bytesRead_ += got;
  if (rc != 0 && rc != os::kErrorInterrupted) error_ = rc;
  start_ = newStart;
  // A short read leaves a gap before the kept data: keep only what was read.
  valid_ = got == shift ? shift + kept : got;
}

std::string_view ListBuffer::WindowAt(std::int64_t offset) {
  if (offset < 0 || offset >= size_) return {};
  if (offset < start_ || offset + static_cast<std::int64_t>(kHalf) > start_ + static_cast<std::int64_t>(valid_))
    Fill(offset);
  const auto at = static_cast<std::size_t>(offset - start_);
  return std::string_view(block_).substr(at, valid_ - std::min(valid_, at));
}

}  // namespace kesh
