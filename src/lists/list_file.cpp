#include "lists/list_file.h"

#include <algorithm>

#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/messages.h"
#include "os/files.h"
#include "os/paths.h"

namespace kesh {
namespace {

// The file is read a line at a time: a device or a file of any size (one
// without line ends too) never has to fit in memory.
class ListFileReader {
 public:
  explicit ListFileReader(os::Handle handle) : handle_(handle) {}

  // The next physical line, leading blanks removed; false at the end. A line
  // longer than room is consumed whole and comes back empty with tooLong set.
  bool Next(std::string& line, std::size_t room, bool& tooLong) {
    BreakCheck();
    tooLong = false;
    if (ReadLine(handle_, line, room, false, &tooLong) <= 0) return false;
    line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
    return true;
  }

 private:
  os::Handle handle_;
};

int ReadLines(os::Handle handle, std::size_t maxLength, const std::function<int(std::string)>& apply) {
  const char escape = Options().EscapeChar;
  ListFileReader reader(handle);
  std::string line, next;
  bool tooLong = false;
  // A line that does not fit the buffer (alone or with its continuations) is
  // reported and skipped whole: a piece of it must not become an entry.
  while (reader.Next(line, maxLength, tooLong)) {
    while (!tooLong && !line.empty() && line.back() == escape) {
      line.pop_back();
      if (line.size() == maxLength || !reader.Next(next, maxLength - line.size(), tooLong)) break;
      line += next;
    }
    if (tooLong) {
      ReportError(kCommandLineTooLong);
      continue;
    }
    if (line.empty() || line.front() == ':') continue;
    if (int result = apply(std::move(line))) return result;
  }
  return 0;
}

}  // namespace

int ReadListFile(std::string_view fileName, std::size_t maxLength, const std::function<int(std::string)>& apply) {
  const std::string full = os::IsDeviceName(fileName) ? std::string(fileName) : os::FullName(fileName);
  os::Handle handle = -1;
  if (int error = os::OpenFile(full, os::OpenMode::Read, handle)) return ReportError(error, full);
  SetOpenFileSlot(handle);  // a break while reading closes it
  const int result = ReadLines(handle, maxLength, apply);
  SetOpenFileSlot(-1);
  os::CloseHandle(handle);
  return result;
}

}  // namespace kesh
