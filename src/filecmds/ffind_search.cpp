// FFIND's search inside one file: read in large blocks, each searched as a
// window that keeps the bytes a match across the seam needs.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/breaks.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/ffind.h"
#include "filecmds/paged_lines.h"
#include "os/files.h"
#include "text/ascii.h"

namespace kesh::ffind {
namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr std::size_t kShownLine = 510;

std::size_t CountLineFeeds(std::string_view text) {
  std::size_t count = 0;
  for (const char* p = text.data();
       const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(text.data() + text.size() - p));) {
    ++count;
    p = static_cast<const char*>(hit) + 1;
  }
  return count;
}

class FileScan {
 public:
  FileScan(State& state, const std::string& name, os::Handle handle) : st_(state), name_(name), handle_(handle) {}

  int Run() {
    for (;;) {
      BreakCheck();
      if (const int rc = Read(); rc != 0) return ReportError(rc, name_);
      if (!Scan()) return 0;
      if (ended_) return 0;
      Slide();
    }
  }

 private:
  int Read() {
    const std::size_t old = window_.size();
    window_.resize(old + kBlock);
    std::size_t got = 0;
    const int rc = os::ReadHandle(handle_, window_.data() + old, kBlock, got);
    window_.resize(old + got);
    if (rc == 0 && got == 0) ended_ = true;  // also a file that shrank while it was read
    return rc;
  }

  // Searches what the window holds; false when the file is done.
  bool Scan() {
    const std::string_view w = window_;
    if (skipLine_) {
      const std::size_t feed = w.find('\n', from_);
      if (feed == std::string_view::npos) {
        from_ = keep_ = w.size();
        return true;
      }
      from_ = feed + 1;
      skipLine_ = false;
    }
    while (auto match = st_.search.Find(w, from_)) {
      const std::size_t lineStart = LineStart(w, match->offset);
      const std::size_t lineEnd = w.find_first_of("\r\n", match->offset);
      const bool lineWhole = lineEnd != std::string_view::npos || ended_ || w.size() - lineStart >= kShownLine;
      if (!(st_.flags & kOffsets) && !lineWhole) {
        from_ = match->offset;  // the rest of the line is still to come
        keep_ = lineStart;
        return true;
      }
      if (!Report(w, *match, lineStart, lineEnd)) return false;
      if (st_.flags & kOffsets) {
        from_ = match->offset + match->length;
      } else if (lineEnd == std::string_view::npos) {
        from_ = w.size();
        skipLine_ = true;
      } else {
        // The search goes on after the line's end (LF, CR LF or a lone CR).
        from_ = lineEnd + 1;
        if (w[lineEnd] == '\r' && from_ < w.size() && w[from_] == '\n') ++from_;
      }
    }
    from_ = std::max(from_, std::min(w.size(), st_.search.KeepFrom(w)));
    // The start of the unfinished line stays too, for showing it.
    keep_ = std::min(from_, LineStart(w, w.size()));
    return true;
  }

  std::size_t LineStart(std::string_view w, std::size_t at) const {
    std::size_t start = at;
    while (start > 0 && w[start - 1] != '\n' && w[start - 1] != '\r' && at - start < kShownLine) --start;
    return start;
  }

  // Writes one match; false when the file needs no more searching.
  bool Report(std::string_view w, const SearchMatch& match, std::size_t lineStart, std::size_t lineEnd) {
    if (st_.bare) {
      WritePagedLine(st_.upper ? UpperCopy(name_) : name_, st_.toScreen);
      ++st_.files;
      return false;
    }
    if (matches_ == 0) {
      ++st_.files;
      if (!st_.noHeaders) {
        NewLinePaged();
        WritePagedLine(Format("---- %s", st_.upper ? UpperCopy(name_) : name_), st_.toScreen);
      }
    }
    ++matches_;
    ++st_.lines;
    if (st_.flags & kOffsets) {
      WritePagedLine(Format("Offset: %Lu", base_ + match.offset), st_.toScreen);
    } else {
      const std::size_t end = lineEnd == std::string_view::npos ? w.size() : lineEnd;
      std::string line(w.substr(lineStart, std::min(end - lineStart, kShownLine)));
      std::replace(line.begin(), line.end(), '\0', ' ');
      if (st_.flags & kLineNumbers) line.insert(0, Format("[%ld] ", LineNumber(w, lineStart)));
      WritePagedLine(line, st_.toScreen);
    }
    return (st_.flags & kEveryMatch) != 0;
  }

  long LineNumber(std::string_view w, std::size_t at) {
    if (at > counted_) {
      lineFeeds_ += CountLineFeeds(w.substr(counted_, at - counted_));
      counted_ = at;
    }
    return static_cast<long>(lineFeeds_ + 1);
  }

  // Drops what no match can need any more, keeping the window's tail.
  void Slide() {
    const std::size_t keep = std::min({keep_, from_, window_.size()});
    if (st_.flags & kLineNumbers) {
      if (keep > counted_) lineFeeds_ += CountLineFeeds(std::string_view(window_).substr(counted_, keep - counted_));
      counted_ = counted_ > keep ? counted_ - keep : 0;
    }
    window_.erase(0, keep);
    base_ += keep;
    from_ -= keep;
  }

  State& st_;
  const std::string& name_;
  os::Handle handle_;
  std::string window_;
  std::uint64_t base_ = 0;  // file offset of the window's first byte
  std::size_t from_ = 0;    // where the search goes on in the window
  std::size_t keep_ = 0;    // the window is kept from here when it slides
  bool skipLine_ = false;   // the rest of a matched line is still to be passed
  bool ended_ = false;
  std::uint64_t matches_ = 0;
  std::size_t counted_ = 0;  // line feeds are counted up to here in the window
  std::uint64_t lineFeeds_ = 0;
};

}  // namespace

int SearchFile(State& state, const std::string& name) {
  os::Handle raw = -1;
  if (const int rc = os::OpenFile(name, os::OpenMode::Read, raw); rc != 0) return ReportError(rc, name);
  const os::OwnedHandle file(raw);
  return FileScan(state, name, file.Get()).Run();
}

}  // namespace kesh::ffind
