// Files and handles. Handles are the shell's numbers (0, 1, 2 standard); on this
// host they are file descriptors. Every call returns 0 or a system error number
// (the numbering of errors.h), never errno.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kesh::os {

using Handle = int;
inline constexpr Handle kStdIn = 0;
inline constexpr Handle kStdOut = 1;
inline constexpr Handle kStdErr = 2;

// A read interrupted by Ctrl+C, Ctrl+Break or the kill signal.
inline constexpr int kErrorInterrupted = 95;

enum class OpenMode {
  Read,             // existing file, read only
  Write,            // create or truncate, write only
  Append,           // create if missing, write at the end
  ReadWrite,        // existing file, read and write
  CreateNew,        // fail with error 80 when the file exists
  CreatePrivate,    // the same, owner read and write only (0600)
  ReadWriteCreate,  // read and write, created when missing
};

// The printer devices (PRN, LPT1 to LPT3) write to target, a shell name, when
// it is set; otherwise to the system's lp spooler.
void SetPrinter(std::string_view target);

// name is a shell name ("C:\dir\file", "file", "NUL", "CON"); devices are mapped.
// True when name is one of those devices ("NUL", "con:", "\DEV\PRN", ...),
// which a caller must not turn into a path first.
bool IsDeviceName(std::string_view name);
int OpenFile(std::string_view name, OpenMode mode, Handle& out);
int CloseHandle(Handle h);
int ReadHandle(Handle h, void* buffer, std::size_t size, std::size_t& got);
int WriteHandle(Handle h, const void* data, std::size_t size, std::size_t& written);
// whence: 0 begin, 1 current, 2 end.
int SeekHandle(Handle h, std::int64_t offset, int whence, std::int64_t& position);
int DuplicateHandle(Handle h, Handle& out);           // new close-on-exec copy
int DuplicateHandleTo(Handle source, Handle target);  // target now refers to source
int TruncateHandle(Handle h, std::int64_t size);
// Takes the advisory lock of an open file without waiting: exclusive (others
// may neither read nor write through the shell) or shared (others may not
// write). Other shells take the same locks; 0 or error 32 while one holds it.
int LockHandle(Handle h, bool exclusive);

enum class HandleKind { File, Console, CharDevice, Pipe, Closed };
HandleKind KindOf(Handle h);
bool IsConsole(Handle h);  // the controlling terminal
// IsConsole for handles 0 to 2, asked of the system again only after one of
// them was redirected, closed or given back (every such change in this layer
// calls NoteStandardHandlesChanged): the shell asks after every program.
bool StandardHandleIsConsole(Handle h);
void NoteStandardHandlesChanged();
bool HandleIsOpen(Handle h);
bool IsCharDevice(Handle h);
// Whether h is a terminal that has gone away (hung up): its reads then end as
// at the end of a file.
bool TerminalHungUp(Handle h);

// Closes its handle when it goes out of scope (also when a break unwinds).
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(Handle h) : handle_(h) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.handle_;
      other.handle_ = -1;
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  Handle Get() const { return handle_; }
  void Reset() {
    if (handle_ >= 0) CloseHandle(handle_);
    handle_ = -1;
  }

 private:
  Handle handle_ = -1;
};
// Does the named file or directory exist? (Case-insensitive fallback applies.)
bool PathExists(std::string_view name);
bool IsDirectory(std::string_view name);
// A plain file: no directory, FIFO or device (opening a FIFO waits for a writer).
bool IsRegularFile(std::string_view name);
// IsRegularFile looked up through the directory's listing (see ListedHostPath).
bool IsListedRegularFile(std::string_view name);

// What a name stands for in a copy: a device ("CON", "NUL", "PRN", "\DEV\x",
// a host character or block device), a pipe ("\PIPE\x", a FIFO or socket) or
// anything else (a file, a directory, nothing yet).
enum class NameKind { File, Device, Pipe };
NameKind KindOfName(std::string_view name);

// Moves a descriptor the shell keeps for itself (segments, semaphores, the
// terminal) above the handles a redirection can name (0 to 9), so "5> file"
// never closes one of them. Returns the new descriptor (fd on failure).
int MoveToPrivateHandle(int fd);
// While one lives (start-up, which moves a few descriptors in a row and
// hands out no handle of its own), the low descriptors the moves leave stay
// open and go together at its end: one call for a run of neighbours instead
// of one each.
class PrivateHandleBatch {
 public:
  PrivateHandleBatch();
  ~PrivateHandleBatch();
  PrivateHandleBatch(const PrivateHandleBatch&) = delete;
  PrivateHandleBatch& operator=(const PrivateHandleBatch&) = delete;
};

// Reads up to size bytes at offset without moving the handle's position
// (a short count only at the end of the file).
int ReadAt(Handle h, std::int64_t offset, void* buffer, std::size_t size, std::size_t& got);
// The size of the file behind h (0 for a pipe or device).
int HandleSize(Handle h, std::int64_t& size);
// An unnamed temporary file (removed when its last handle closes), open for
// reading and writing.
int CreateUnnamedFile(Handle& out);

// Whole-file helpers for configuration and batch files.
int ReadWholeFile(std::string_view name, std::string& contents);

}  // namespace kesh::os
