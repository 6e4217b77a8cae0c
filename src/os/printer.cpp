// The printer devices: the Printer setting's file or device, else a pipe
// into the lp spooler.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "os/errors.h"
#include "os/files.h"
#include "os/process.h"

namespace kesh::os {
namespace {

std::string& PrinterTarget() {
  static std::string target;
  return target;
}

// Spooler runs that have not been collected yet.
std::vector<ProcessId>& Spoolers() {
  static std::vector<ProcessId> running;
  return running;
}

void CollectSpoolers() {
  auto& running = Spoolers();
  for (std::size_t i = 0; i < running.size();) {
    int code = 0;
    if (TryReapProcess(running[i], code))
      running.erase(running.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

constexpr const char* kSpooler = "/usr/bin/lp";

}  // namespace

void SetPrinter(std::string_view target) { PrinterTarget() = std::string(target); }

// Opens the printer for writing: 0 with the handle, or a system error.
int OpenPrinter(OpenMode mode, Handle& out) {
  CollectSpoolers();
  if (mode == OpenMode::Read) return kErrorAccessDenied;
  if (!PrinterTarget().empty()) return OpenFile(PrinterTarget(), OpenMode::Append, out);
  if (::access(kSpooler, X_OK) != 0) return kErrorFileNotFound;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return ErrorFromErrno(errno);
  // The spooler reads the pipe as its standard input: handle 0 is lent to it
  // for the start and taken back at once.
  const int savedInput = ::fcntl(0, F_DUPFD_CLOEXEC, 10);
  ::dup2(fds[0], 0);
  NoteStandardHandlesChanged();
  StartRequest request;
  request.program = kSpooler;
  request.argv = {"lp", "-s"};
  ProcessId pid = 0;
  const int error = StartProcess(request, pid);
  if (savedInput >= 0) {
    ::dup2(savedInput, 0);
    NoteStandardHandlesChanged();
    ::close(savedInput);
  } else {
    ::close(0);
    NoteStandardHandlesChanged();
  }
  ::close(fds[0]);
  if (error) {
    ::close(fds[1]);
    return error;
  }
  Spoolers().push_back(pid);
  out = fds[1];
  return 0;
}

}  // namespace kesh::os
