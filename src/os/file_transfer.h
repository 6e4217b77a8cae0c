// Copying file data: the kernel's copy between files (copy_file_range, else a
// large-buffer loop), sendfile or plain I/O for devices and pipes, and whole
// files written beside their target and renamed over it when complete.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "os/files.h"
#include "os/replace_file.h"

namespace kesh::os {

// The system's verify setting (VERIFY, COPY /V): copies read back what they wrote.
bool VerifyOn();
void SetVerify(bool on);

// Called between blocks; true stops the copy with kErrorInterrupted.
using StopCheck = std::function<bool()>;

struct WholeFileCopy {
  // Attributes the target gets (read-only, hidden, system, archive bits).
  std::uint8_t attributes = 0x20;
  bool verify = false;               // read back and compare before the rename
  bool attributeErrorsFail = false;  // a user.* attribute not copied is an error (280)
  // The caller has just found no target (see ReplacementFile::Create).
  bool targetMissing = false;
  // The source's directory listing has just seen no user.* attribute on it.
  bool noUserAttributes = false;
  bool failedOnSource = false;  // set by the copy: the error was the source's
  // Set: the complete copy is left in `uncommitted` for the caller to put in
  // place (copies run side by side take their names in order).
  bool leaveUncommitted = false;
  std::unique_ptr<ReplacementFile> uncommitted;
};

// The host names of a whole-file copy: the source, and the file the target
// names (a symbolic link followed) unless the caller found none.
struct HostCopyNames {
  std::string source, target;
  bool targetMissing = false;
};
HostCopyNames HostNamesOfCopy(std::string_view source, std::string_view target, bool targetMissing);

// Copies a regular file (a symbolic link is followed) to target: data, the
// permission bits, the modification time and the user.* extended attributes
// go to a temporary file in target's directory that replaces target only when
// everything succeeded; on any failure target is as it was and no temporary is
// left. Returns 0 or a system error (112 for a full disk or a file too large).
int CopyWholeFile(std::string_view source, std::string_view target, WholeFileCopy& how, const StopCheck& stop);
// The same on host names worked out before: it touches no state of the
// shell's name tables, so it may run on a helper thread.
int CopyWholeHostFile(const HostCopyNames& names, WholeFileCopy& how, const StopCheck& stop);

// Copies from one open handle to another until the end of from (or stop):
// the kernel's file-to-file copy where both are files, sendfile from a file to
// a device or pipe, else reads and writes. copied counts the bytes written.
// failedOnSource tells whose error a failure was.
int CopyHandleData(Handle from, Handle to, std::uint64_t& copied, const StopCheck& stop, bool& failedOnSource);

// Compares the contents of two files (both read from their start). 0 when
// equal, 13 (invalid data) when not, or a system error.
int CompareHandles(Handle a, Handle b);

// Sets a handle's modification time to that of another.
int CopyModificationTime(Handle from, Handle to);

}  // namespace kesh::os
