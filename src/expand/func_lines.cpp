// The lines of a file: @line and @lines. Each call opens the file by its
// full path (deny write: a shared advisory lock) or reads standard input for
// "CON", and closes it again.
//
// A loop that asks for line after line would read the file from its start
// every time. So the shell keeps, for the last plain file read, where every
// 512th line starts and, once read to the end, how many lines it has; a call
// starts from the nearest such mark. The marks hold only while the file's
// identity, size and times are those they were taken with, and only once the
// file has been left alone for a second (os/file_stamp.h): a file changed
// since is read afresh.
#include <vector>

#include "core/commands.h"
#include "core/file_lines.h"
#include "expand/functions.h"
#include "filecmds/files.h"
#include "os/errors.h"
#include "os/file_stamp.h"
#include "os/files.h"
#include "text/ascii.h"

namespace kesh::functions {
namespace {

constexpr std::int64_t kStride = 512;
constexpr std::int64_t kCount = -1;  // asks FindLine for the number of lines

struct LineIndex {
  std::string path;
  os::FileStamp stamp;
  bool trusted = false;                // the stamp shows any later change
  std::vector<std::int64_t> marks{0};  // marks[k]: where line k * kStride starts
  std::int64_t count = -1;             // the number of lines, once read to the end
  std::int64_t next = 0;               // the line after the last one found ...
  std::int64_t nextAt = 0;             // ... and where it starts
};

// The index of the plain file open as handle under path: the one kept when
// it still holds, else a new one.
LineIndex& IndexFor(const std::string& path, os::Handle handle) {
  static LineIndex kept;
  os::FileStamp stamp;
  bool settled = false;
  const bool known = os::StampOf(handle, stamp, settled);
  if (!kept.trusted || kept.path != path || !known || kept.stamp != stamp)
    kept = LineIndex{path, stamp, known && settled, {0}, -1, 0, 0};
  return kept;
}

// Line n (0 the first) into line, or with kCount reads to the end; false past
// the last line, the count then known. The reading starts at the nearest
// known line before n (so a loop over the lines reads each once) and keeps
// the marks it passes.
bool FindLine(LineIndex& index, os::Handle handle, std::int64_t n, std::string& line) {
  if (index.count >= 0 && (n == kCount || n >= index.count)) return false;
  const auto lastMark = static_cast<std::int64_t>(index.marks.size()) - 1;
  const std::int64_t mark = n == kCount ? lastMark : std::min(n / kStride, lastMark);
  std::int64_t number = mark * kStride;
  std::int64_t at = index.marks[static_cast<std::size_t>(mark)];
  if (index.next > number && (n == kCount || index.next <= n)) {
    number = index.next;
    at = index.nextAt;
  }
  FileLines lines(handle, at, kLineMax);
  for (;; ++number) {
    if (number % kStride == 0 && number / kStride == static_cast<std::int64_t>(index.marks.size()))
      index.marks.push_back(lines.Position());
    if (!lines.Next(line)) {
      index.count = number;
      return false;
    }
    if (number == n) break;
  }
  index.next = n + 1;
  index.nextAt = lines.Position();
  return true;
}

// The same for standard input or a device, read from where it stands.
bool ReadToLine(os::Handle handle, std::int64_t n, std::string& line, std::int64_t& count) {
  for (count = 0; ReadLine(handle, line, kLineMax, false) > 0; ++count)
    if (count == n) return true;
  return false;
}

// Opens the file of @line and @lines: 0 with the handle (owned unless it is
// standard input) and, for a plain file, its full path.
int OpenLines(std::string_view argument, os::OwnedHandle& owned, os::Handle& handle, std::string& path) {
  const std::string name = NameArgument(argument);
  if (EqualNoCase(name, "CON")) {
    handle = os::kStdIn;
    return 0;
  }
  const auto full = MakeFullPath(name, false);
  if (!full) return -1;
  if (os::KindOfName(*full) == os::NameKind::Pipe) return os::kErrorAccessDenied;
  if (const int error = os::OpenFile(*full, os::OpenMode::Read, handle)) return error;
  owned = os::OwnedHandle(handle);
  if (os::KindOf(handle) != os::HandleKind::File) return 0;
  path = *full;
  return os::LockHandle(handle, false);
}

// Line n (found false past the last line), or with kCount the number of
// lines in count. 0, or the error of the open.
int LineOf(std::string_view argument, std::int64_t n, std::string& line, bool& found, std::int64_t& count) {
  os::OwnedHandle owned;
  os::Handle handle = -1;
  std::string path;
  if (const int error = OpenLines(argument, owned, handle, path)) return error;
  if (path.empty()) {
    found = ReadToLine(handle, n, line, count);
    return 0;
  }
  LineIndex& index = IndexFor(path, handle);
  found = FindLine(index, handle, n, line);
  count = index.count;
  return 0;
}

}  // namespace

int Line(Call& call) {
  const std::size_t comma = FindArgumentComma(call.argument);
  const auto n = comma == std::string_view::npos ? std::nullopt : ScanNumber(call.argument.substr(comma + 1), "%ld");
  if (!n || *n < 0) return kInvalidParameter;
  std::string line;
  bool found = false;
  std::int64_t count = 0;
  if (const int error = LineOf(call.argument, *n, line, found, count)) return error;
  call.result = found ? std::move(line) : std::string(kEndOfFile);
  return 0;
}

int Lines(Call& call) {
  std::string line;
  bool found = false;
  std::int64_t count = 0;
  if (const int error = LineOf(call.argument, kCount, line, found, count)) return error;
  call.result = std::to_string(count - 1);
  return 0;
}

}  // namespace kesh::functions
