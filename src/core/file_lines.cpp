#include "core/file_lines.h"

#include <algorithm>
#include <string_view>

#include "core/breaks.h"
#include "core/commands.h"

namespace kesh {
namespace {

// A caller that wants one line is spared a large read; a long run of lines
// soon reads in large pieces.
constexpr std::size_t kFirstChunk = 4096;
constexpr std::size_t kLargestChunk = 65536;

}  // namespace

FileLines::FileLines(os::Handle handle, std::int64_t start, std::size_t max)
    : handle_(handle), max_(max), chunk_(kFirstChunk), position_(start), readTo_(start) {}

void FileLines::Fill(std::size_t wanted) {
  while (!ended_ && buffer_.size() - at_ < wanted) {
    // A long file read to its end can be given up with Ctrl+C.
    BreakCheck();
    buffer_.erase(0, at_);
    at_ = 0;
    const std::size_t size = buffer_.size();
    buffer_.resize(size + chunk_);
    std::size_t got = 0;
    if (os::ReadAt(handle_, readTo_, buffer_.data() + size, chunk_, got) != 0) got = 0;
    chunk_ = std::min(chunk_ * 2, kLargestChunk);
    buffer_.resize(size + got);
    readTo_ += static_cast<std::int64_t>(got);
    ended_ = got == 0;
  }
}

bool FileLines::Next(std::string& line) {
  // One byte past max tells a line that is too long; one more pairs a CR
  // there with its LF.
  Fill(max_ + 2);
  const std::string_view rest = std::string_view(buffer_).substr(at_);
  const std::size_t end = std::min(rest.find_first_of(std::string_view("\r\n\x1a", 3)), rest.size());
  std::size_t consumed = 0;
  if (end > max_) {
    line.assign(rest.substr(0, max_));
    consumed = max_;
  } else {
    consumed = TakeLine(rest, line);
  }
  if (consumed == 0) return false;
  at_ += consumed;
  position_ += static_cast<std::int64_t>(consumed);
  return true;
}

}  // namespace kesh
