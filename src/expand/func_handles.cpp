// Variable functions on numbered file handles: @fileopen, @fileclose,
// @fileread, @filewrite, @filewriteb, @fileseek and @fileseekl.
//
// Handles are the process's descriptors, opened close-on-exec, so programs
// the shell starts do not get them. The deny-read-write sharing of an open
// handle is an exclusive advisory lock. Only plain files and devices are opened: a FIFO or a
// directory gives -1 at once instead of waiting for a writer.
//
// "\PIPE\name" opens a named pipe (os/named_pipe.h) whatever the mode: the
// first shell to open a name makes the pipe and gets its handle at once, the
// next one is connected to it, and both ends read and write. Reading waits
// for data (or the other end's close, "**EOF**"); the maker's first read or
// write waits until the other end has connected. Ctrl+C ends either wait.
#include "core/forked_state.h"
#include <set>

#include "core/breaks.h"
#include "core/commands.h"
#include "core/file_lines.h"
#include "expand/functions.h"
#include "filecmds/files.h"
#include "os/errors.h"
#include "os/files.h"
#include "os/named_pipe.h"
#include "text/ascii.h"

namespace kesh::functions {
namespace {

constexpr char kCtrlZ = 26;

// The handles @fileopen gave out: the others (the shell's own descriptors)
// are not the functions' to read, write or close.
std::set<os::Handle>& OpenHandles() {
  static std::set<os::Handle> handles;
  return handles;
}

// A handle number of the functions: 87 below 3, 6 when not opened by @fileopen.
int CheckHandle(std::optional<std::int64_t> handle) {
  if (!handle || *handle < 3) return kInvalidParameter;
  return OpenHandles().contains(static_cast<os::Handle>(*handle)) ? 0 : kInvalidHandle;
}

// The same for a handle about to be read or written: a pipe this shell made
// waits here for its other end.
int ReadyHandle(std::optional<std::int64_t> handle) {
  if (const int error = CheckHandle(handle)) return error;
  return os::AwaitPipePeer(static_cast<os::Handle>(*handle));
}

// Opens name (a plain file or a device) in mode; nothing for a FIFO, a
// directory or a failed open.
std::optional<os::Handle> OpenPlain(std::string_view name, os::OpenMode mode, bool exclusive) {
  if (os::KindOfName(name) == os::NameKind::Pipe || os::IsDirectory(name)) return std::nullopt;
  os::Handle handle = -1;
  if (os::OpenFile(name, mode, handle) != 0) return std::nullopt;
  if (os::KindOf(handle) == os::HandleKind::File && os::LockHandle(handle, exclusive) != 0) {
    os::CloseHandle(handle);
    return std::nullopt;
  }
  return handle;
}

// Append in text mode ends on a final Ctrl+Z, so that it is overwritten.
void PositionForAppend(os::Handle handle, bool binary) {
  std::int64_t end = 0;
  os::SeekHandle(handle, 0, 2, end);
  if (binary || end == 0) return;
  std::int64_t at = 0;
  char last = 0;
  std::size_t got = 0;
  os::SeekHandle(handle, -1, 2, at);
  if (os::ReadHandle(handle, &last, 1, got) != 0 || got != 1 || last != kCtrlZ) {
    os::SeekHandle(handle, 0, 2, end);
    return;
  }
  os::SeekHandle(handle, -1, 2, at);
}

// Handle, then the rest of the argument after its comma.
std::optional<std::int64_t> HandleArgument(std::string_view argument, std::string_view& rest) {
  const std::size_t comma = FindArgumentComma(argument);
  rest = comma == std::string_view::npos ? std::string_view() : argument.substr(comma + 1);
  return ScanNumber(argument, "%d");
}

int WriteAll(os::Handle handle, std::string_view text, std::string& result) {
  std::size_t written = 0;
  if (const int error = os::WriteHandle(handle, text.data(), text.size(), written)) {
    if (error == os::kErrorInterrupted) BreakCheck();  // held up by a full pipe: the break unwinds
    return error;
  }
  result = std::to_string(written);
  return 0;
}

}  // namespace

int FileOpen(Call& call) {
  const std::string name = NameArgument(call.argument);
  const std::string mode = NthArg(call.argument, 1);
  const bool binary = UpperAscii(NthArg(call.argument, 2).c_str()[0]) == 'B';
  std::optional<os::Handle> handle;
  if (!EqualNoCase(mode, "read") && !EqualNoCase(mode, "write") && !EqualNoCase(mode, "append"))
    return kInvalidParameter;
  if (os::IsPipeName(name)) {
    os::Handle pipe = -1;
    if (const int error = os::OpenNamedPipe(name, pipe)) return error;
    handle = pipe;
  } else if (EqualNoCase(mode, "read")) {
    handle = OpenPlain(name, os::OpenMode::Read, true);
  } else if (EqualNoCase(mode, "write")) {
    handle = OpenPlain(name, os::OpenMode::Write, true);
  } else if (EqualNoCase(mode, "append")) {
    handle = OpenPlain(name, os::OpenMode::ReadWriteCreate, true);
    if (handle) PositionForAppend(*handle, binary);
  }
  if (handle) OpenHandles().insert(*handle);
  call.result = handle ? std::to_string(*handle) : "-1";
  return 0;
}

int FileClose(Call& call) {
  const auto handle = ScanNumber(call.argument, "%d");
  if (!handle || *handle < 3 || !OpenHandles().contains(static_cast<os::Handle>(*handle))) return kInvalidHandle;
  OpenHandles().erase(static_cast<os::Handle>(*handle));
  os::ReleasePipeName(static_cast<os::Handle>(*handle));
  call.result = std::to_string(os::CloseHandle(static_cast<os::Handle>(*handle)));
  return 0;
}

int FileRead(Call& call) {
  std::string_view rest;
  const auto handle = HandleArgument(call.argument, rest);
  const std::int64_t count = rest.empty() ? 0 : ScanNumber(rest, "%d").value_or(-1);
  if (count < 0) return kInvalidParameter;
  if (const int error = ReadyHandle(handle)) return error;
  const auto h = static_cast<os::Handle>(*handle);
  if (count == 0) {
    call.result.clear();
    call.result = ReadLine(h, call.result, kLineMax, false) > 0 ? call.result : std::string(kEndOfFile);
    return 0;
  }
  std::string bytes(std::min<std::size_t>(static_cast<std::size_t>(count), kLineMax), '\0');
  std::size_t got = 0;
  if (os::ReadHandle(h, bytes.data(), bytes.size(), got) != 0 || got == 0) {
    call.result = kEndOfFile;
    return 0;
  }
  bytes.resize(got);
  call.result = std::move(bytes);
  return 0;
}

int FileWrite(Call& call) {
  std::string_view rest;
  const auto handle = HandleArgument(call.argument, rest);
  if (const int error = ReadyHandle(handle)) return error;
  return WriteAll(static_cast<os::Handle>(*handle), std::string(rest) + "\n", call.result);
}

int FileWriteB(Call& call) {
  std::string_view rest;
  const auto handle = HandleArgument(call.argument, rest);
  if (const int error = ReadyHandle(handle)) return error;
  std::string_view text;
  const auto count = HandleArgument(rest, text);
  if (!count || *count < 0) return kInvalidParameter;
  return WriteAll(static_cast<os::Handle>(*handle), text.substr(0, static_cast<std::size_t>(*count)), call.result);
}

int FileSeek(Call& call) {
  std::string_view rest;
  const auto handle = HandleArgument(call.argument, rest);
  std::string_view methodText;
  const auto offset = HandleArgument(rest, methodText);
  const auto method = ScanNumber(methodText, "%d");
  if (!handle || !offset || !method || *method < 0 || *method > 2) return kInvalidParameter;
  if (const int error = CheckHandle(handle)) return error;
  std::int64_t position = 0;
  const int error = os::SeekHandle(static_cast<os::Handle>(*handle), static_cast<std::int32_t>(*offset),
                                   static_cast<int>(*method), position);
  call.result = error ? "-1" : std::to_string(position);
  return 0;
}

int FileSeekL(Call& call) {
  std::string_view rest;
  const auto handle = HandleArgument(call.argument, rest);
  const auto lines = ScanNumber(rest, "%ld");
  if (!handle || !lines) return kInvalidParameter;
  if (const int error = ReadyHandle(handle)) return error;
  const auto h = static_cast<os::Handle>(*handle);
  std::string line;
  if (os::KindOf(h) == os::HandleKind::File) {
    std::int64_t start = 0;
    os::SeekHandle(h, 0, 1, start);
    FileLines reader(h, start, kLineMax);
    for (std::int64_t i = 0; i < *lines && reader.Next(line); ++i) {
    }
    os::SeekHandle(h, reader.Position(), 0, start);
  } else {
    for (std::int64_t i = 0; i < *lines && ReadLine(h, line, kLineMax, false) > 0; ++i) {
    }
  }
  std::int64_t position = 0;
  call.result = os::SeekHandle(h, 0, 1, position) == 0 ? std::to_string(position) : "-1";
  return 0;
}

void ForgetOpenHandles() { OpenHandles().clear(); }

}  // namespace kesh::functions
