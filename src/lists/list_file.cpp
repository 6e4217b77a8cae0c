#include "lists/list_file.h"

#include "config/options.h"
#include "core/messages.h"
#include "os/files.h"
#include "os/paths.h"

namespace kesh {
namespace {

constexpr char kEndOfFileMark = 0x1A;

int ReadAll(std::string_view fileName, std::string& contents) {
  const std::string full = os::FullName(fileName);
  os::Handle handle = -1;
  if (int error = os::OpenFile(full, os::OpenMode::Read, handle)) return ReportError(error, full);
  char buffer[4096];
  std::size_t got = 0;
  while (os::ReadHandle(handle, buffer, sizeof buffer, got) == 0 && got > 0) contents.append(buffer, got);
  os::CloseHandle(handle);
  if (const std::size_t mark = contents.find(kEndOfFileMark); mark != std::string::npos) contents.resize(mark);
  return 0;
}

// The next physical line without its line end, leading blanks removed.
std::string_view NextPhysicalLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

}  // namespace

int ReadListFile(std::string_view fileName, std::size_t maxLength,
                 const std::function<int(std::string)>& apply) {
  std::string contents;
  if (int error = ReadAll(fileName, contents)) return error;
  const char escape = Options().EscapeChar;
  std::string_view rest = contents;
  while (!rest.empty()) {
    std::string line(NextPhysicalLine(rest).substr(0, maxLength));
    while (!line.empty() && line.back() == escape && !rest.empty() && line.size() <= maxLength) {
      line.pop_back();
      const std::string_view next = NextPhysicalLine(rest);
      line.append(next.substr(0, maxLength - line.size()));
    }
    if (line.empty() || line.front() == ':') continue;
    if (int result = apply(std::move(line))) return result;
  }
  return 0;
}

}  // namespace kesh
