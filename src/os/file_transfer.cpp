// File data copies: copy_file_range, sendfile, read/write; whole-file copies
// through a replacement file.
#include "os/file_transfer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "os/directory.h"
#include "os/errors.h"
#include "os/paths.h"
#include "os/replace_file.h"

namespace kesh::os {
namespace {

constexpr std::size_t kKernelChunk = 32u << 20;  // bytes per kernel copy call, between stop checks
constexpr std::size_t kBufferSize = 1u << 20;    // the read/write loop's buffer

bool verifySetting = false;

mode_t CurrentUmask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

bool Stopped(const StopCheck& stop) { return stop && stop(); }

// Errors that mean "this pair of files cannot use the kernel's copy".
bool KernelCopyRefused(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF || err == EPERM ||
         err == ETXTBSY;
}

int WriteError(int err) {
  return err == ENOSPC || err == EFBIG || err == EDQUOT ? kErrorDiskFull : ErrorFromErrno(err);
}

int ReadWriteLoop(Handle from, Handle to, std::uint64_t& copied, const StopCheck& stop, bool& failedOnSource) {
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
  if (!buffer) return kErrorNotEnoughMemory;
  for (;;) {
    if (Stopped(stop)) return kErrorInterrupted;
    std::size_t got = 0;
    if (int error = ReadHandle(from, buffer.get(), kBufferSize, got)) {
      failedOnSource = true;
      return error;
    }
    if (got == 0) return 0;
    for (std::size_t done = 0; done < got;) {
      const ssize_t w = ::write(to, buffer.get() + done, got - done);
      if (w < 0 && errno == EINTR) {
        if (Stopped(stop)) return kErrorInterrupted;
        continue;
      }
      if (w <= 0) return w == 0 ? kErrorDiskFull : WriteError(errno);
      done += static_cast<std::size_t>(w);
      copied += static_cast<std::uint64_t>(w);
    }
  }
}

// Copies with copy_file_range (file to file) or sendfile (file to anything).
// Returns -1 when the kernel refused before any byte moved, so the caller
// goes on with reads and writes; else 0 or a system error.
int KernelLoop(Handle from, Handle to, bool fileTarget, off_t size, std::uint64_t& copied, const StopCheck& stop) {
  for (;;) {
    // A file that reports its size is done when that much came; one that
    // reports none (a kernel file) is read to its end.
    if (size > 0 && copied >= static_cast<std::uint64_t>(size)) return 0;
    if (Stopped(stop)) return kErrorInterrupted;
    const ssize_t n = fileTarget ? ::copy_file_range(from, nullptr, to, nullptr, kKernelChunk, 0)
                                 : ::sendfile(to, from, nullptr, kKernelChunk);
    if (n > 0) {
      copied += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n == 0) return -1;  // the end, or a file whose size the kernel does not know: reads confirm it
    if (errno == EINTR) continue;
    if (KernelCopyRefused(errno)) return -1;
    return WriteError(errno);
  }
}

}  // namespace

bool VerifyOn() { return verifySetting; }
void SetVerify(bool on) { verifySetting = on; }

namespace {

// The data of a source whose status is known; the target is a file or not.
int CopyKnownData(Handle from, const struct stat& in, Handle to, bool fileTarget, std::uint64_t& copied,
                  const StopCheck& stop, bool& failedOnSource) {
  if (S_ISREG(in.st_mode)) {
    if (in.st_size > static_cast<off_t>(kBufferSize)) ::posix_fadvise(from, 0, 0, POSIX_FADV_SEQUENTIAL);
    const int result = KernelLoop(from, to, fileTarget, in.st_size, copied, stop);
    if (result >= 0) return result;
  }
  return ReadWriteLoop(from, to, copied, stop, failedOnSource);
}

}  // namespace

int CopyHandleData(Handle from, Handle to, std::uint64_t& copied, const StopCheck& stop, bool& failedOnSource) {
  copied = 0;
  failedOnSource = false;
  struct stat in, out;
  if (::fstat(from, &in) != 0) {
    failedOnSource = true;
    return ErrorFromErrno(errno);
  }
  if (::fstat(to, &out) != 0) return ErrorFromErrno(errno);
  return CopyKnownData(from, in, to, S_ISREG(out.st_mode), copied, stop, failedOnSource);
}

int CompareHandles(Handle a, Handle b) {
  const std::unique_ptr<char[]> x(new (std::nothrow) char[kBufferSize]);
  const std::unique_ptr<char[]> y(new (std::nothrow) char[kBufferSize]);
  if (!x || !y) return kErrorNotEnoughMemory;
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(a, x.get(), kBufferSize, at);
    if (n < 0) return ErrorFromErrno(errno);
    for (ssize_t got = 0; got < n;) {
      const ssize_t m = ::pread(b, y.get() + got, static_cast<std::size_t>(n - got), at + got);
      if (m < 0) return ErrorFromErrno(errno);
      if (m == 0) return kErrorInvalidData;
      got += m;
    }
    if (n == 0) {
      char extra;
      return ::pread(b, &extra, 1, at) == 0 ? 0 : kErrorInvalidData;
    }
    if (std::memcmp(x.get(), y.get(), static_cast<std::size_t>(n)) != 0) return kErrorInvalidData;
    at += n;
  }
}

int CopyModificationTime(Handle from, Handle to) {
  struct stat st;
  if (::fstat(from, &st) != 0) return ErrorFromErrno(errno);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  return ::futimens(to, times) == 0 ? 0 : ErrorFromErrno(errno);
}

HostCopyNames HostNamesOfCopy(std::string_view source, std::string_view target, bool targetMissing) {
  HostCopyNames names;
  CurrentUmask();  // read here once: reading it changes it for a moment, no time for helper threads
  names.source = HostPath(source);
  names.targetMissing = targetMissing;
  names.target = ResolvedTargetPath(target, names.targetMissing);
  return names;
}

int CopyWholeFile(std::string_view source, std::string_view target, WholeFileCopy& how, const StopCheck& stop) {
  return CopyWholeHostFile(HostNamesOfCopy(source, target, how.targetMissing), how, stop);
}

int CopyWholeHostFile(const HostCopyNames& names, WholeFileCopy& how, const StopCheck& stop) {
  how.failedOnSource = true;
  const std::string& host = names.source;
  // Without O_NONBLOCK a FIFO met in a tree would wait for a writer for ever
  // (a plain file reads the same either way).
  const int from = host.empty() ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (from < 0) return errno == ENOENT || host.empty() ? kErrorFileNotFound : ErrorFromErrno(errno);
  struct stat st;
  if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(from);
    return kErrorAccessDenied;
  }
  how.failedOnSource = false;
  // The permission bits exactly (no umask), writable unless read-only is kept.
  mode_t mode = st.st_mode & 07777;
  if (!(how.attributes & kAttrReadOnly)) mode |= S_IWUSR;
  auto owned = std::make_unique<ReplacementFile>();
  ReplacementFile& temp = *owned;
  int error = temp.CreateResolved(names.target, mode | S_IWUSR, names.targetMissing);
  const auto finish = [&](int result) {
    ::close(from);
    return result;
  };
  if (error) return finish(error);
  std::uint64_t copied = 0;
  // The source's status is the one just read, the temporary a file.
  error = CopyKnownData(from, st, temp.handle(), true, copied, stop, how.failedOnSource);
  if (error) return finish(error);
  bool keptAttributes = false;
  const int attributeError = how.noUserAttributes ? 0 : CopyUserAttributes(from, temp.handle(), &keptAttributes);
  if (attributeError && how.attributeErrorsFail) return finish(kErrorEasNotCopiedFirst);
  if ((mode | S_IWUSR) & CurrentUmask()) ::fchmod(temp.handle(), mode);
  // A plain file (archive alone, no stored attributes) needs nothing more.
  if (keptAttributes || how.attributes != kAttrArchive)
    WriteHandleAttributes(temp.handle(), how.attributes);
  else if (!(mode & S_IWUSR))
    ::fchmod(temp.handle(), mode);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(temp.handle(), times);
  if (how.verify) {
    if ((error = SyncHandle(temp.handle()))) return finish(error);
    ::posix_fadvise(temp.handle(), 0, 0, POSIX_FADV_DONTNEED);
    if ((error = CompareHandles(from, temp.handle()))) return finish(error);
  }
  if (how.leaveUncommitted) {
    how.uncommitted = std::move(owned);
    return finish(0);
  }
  return finish(temp.Commit(false));
}

}  // namespace kesh::os
