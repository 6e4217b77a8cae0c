// TEE: copy standard input to standard output and to files (/A appends).
#include <string>
#include <vector>

#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/files.h"
#include "filecmds/paged_lines.h"
#include "os/errors.h"
#include "os/files.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/A] ?...";
constexpr std::size_t kMaxFiles = 19;

struct TeeFile {
  std::string name;
  os::OwnedHandle handle;
};

// Writes a whole line to a file: 0 or the system error (a short write is a
// full disk).
int WriteLine(os::Handle handle, std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    if (const int rc = os::WriteHandle(handle, bytes.data(), bytes.size(), written); rc != 0) return rc;
    if (written == 0) return os::kErrorDiskFull;
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace

int CmdTee(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  std::uint32_t switches = 0;
  if (ParseSwitches(text, "A", switches, false) != 0) return ShowUsage(kUsage);
  const os::OpenMode mode = (switches & 1) ? os::OpenMode::Append : os::OpenMode::Write;
  int result = 0;
  std::vector<TeeFile> files;
  for (int i = 0; files.size() < kMaxFiles; ++i) {
    const std::string argument = NthArg(text, i);
    if (argument.empty()) break;
    const std::optional<std::string> full = MakeFullPath(argument, false);
    if (!full) {
      result = 2;
      break;
    }
    os::Handle handle = -1;
    if (const int rc = os::OpenFile(*full, mode, handle); rc != 0) {
      // The lines still go to the files already open.
      result = ReportError(rc, *full);
      break;
    }
    files.push_back({*full, os::OwnedHandle(handle)});
  }
  const std::string_view lineEnd = Options().LineEnds == kLineEndsCrLf ? "\r\n" : "\n";
  InputLines input;
  std::string line;
  while (input.Next(line)) {
    PutString(line);
    NewLine();
    line += lineEnd;
    for (TeeFile& file : files) {
      if (file.handle.Get() < 0) continue;
      if (const int rc = WriteLine(file.handle.Get(), line); rc != 0) {
        // A file that cannot take more (a full disk, a size limit) is reported
        // once and dropped; standard output and the other files go on.
        result = ReportError(rc, file.name);
        file.handle.Reset();
      }
    }
  }
  return result;
}

}  // namespace kesh
