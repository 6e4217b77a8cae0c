// Host errno values as the system error numbers the shell reports.
#include <cerrno>

#include "os/errors.h"

namespace kesh::os {

// Maps by a plain switch, several host values sharing one number; a value with no case of its own
// becomes general failure (31), so a nonzero errno never comes back as 0.
int ErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    // Taken as a missing file. Callers for which ENOENT means a missing directory, such as
    // MakeDirectory, test for it before they call here.
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR:
    case ELOOP: return kErrorPathNotFound;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case ENODEV:
    case ENXIO: return kErrorInvalidDrive;
    case EXDEV: return kErrorNotSameDevice;
    case EROFS: return kErrorWriteProtect;
    case ENOMEDIUM: return kErrorNotReady;
    case EIO: return kErrorGeneralFailure;
    case ETXTBSY: return kErrorSharingViolation;
    case EDEADLK: return kErrorLockViolation;
    case ENOSYS:
    // ENOTSUP has the same value on Linux, so a case for it would not compile beside this one.
    case EOPNOTSUPP:
    case ENOTTY: return kErrorNotSupported;
    case EEXIST: return kErrorFileExists;
    case EINVAL:
    case E2BIG:
    case EDOM:
    case ERANGE:
    case EOVERFLOW:
    case EILSEQ: return kErrorInvalidParameter;
    case EINTR: return kErrorInterrupt;
    case EBUSY: return kErrorDeviceInUse;
    case EPIPE: return kErrorBrokenPipe;
    // A quota or file size limit also counts as a full disk, even with blocks still free.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case ENAMETOOLONG: return kErrorFilenameExceedRange;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ECHILD: return kErrorWaitNoChildren;
    case ESPIPE: return kErrorSeekOnDevice;
    case EAGAIN: return kErrorBusy;
    case ENOEXEC: return kErrorBadExeFormat;
    case ESRCH: return kErrorInvalidProcessId;
    case ETIMEDOUT: return kErrorTimeout;
    default: return kErrorGeneralFailure;
  }
}

}  // namespace kesh::os
