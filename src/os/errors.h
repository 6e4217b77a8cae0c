// System error numbers as the shell reports them (2 file not found, 3 path not
// found, 5 access denied, 8 not enough memory, 15 invalid drive, 80 file exists,
// 87 invalid parameter, 112 disk full, ...), and their message texts.
#pragma once
#include <string>
#include <string_view>

namespace kesh::os {

inline constexpr int kErrorInvalidFunction = 1;
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorInvalidHandle = 6;
inline constexpr int kErrorNotEnoughMemory = 8;
inline constexpr int kErrorInvalidData = 13;
inline constexpr int kErrorInvalidDrive = 15;
inline constexpr int kErrorCurrentDirectory = 16;
inline constexpr int kErrorNotSameDevice = 17;
inline constexpr int kErrorNoMoreFiles = 18;
inline constexpr int kErrorWriteProtect = 19;
inline constexpr int kErrorNotReady = 21;
inline constexpr int kErrorNotDosDisk = 26;
inline constexpr int kErrorGeneralFailure = 31;
inline constexpr int kErrorSharingViolation = 32;
inline constexpr int kErrorLockViolation = 33;
inline constexpr int kErrorNotSupported = 50;
inline constexpr int kErrorFileExists = 80;
inline constexpr int kErrorCannotMake = 82;
inline constexpr int kErrorAlreadyAssigned = 85;
inline constexpr int kErrorInvalidParameter = 87;
inline constexpr int kErrorInterrupt = 95;
inline constexpr int kErrorDeviceInUse = 99;
inline constexpr int kErrorBrokenPipe = 109;
inline constexpr int kErrorOpenFailed = 110;
inline constexpr int kErrorBufferOverflow = 111;
inline constexpr int kErrorDiskFull = 112;
inline constexpr int kErrorInvalidName = 123;
inline constexpr int kErrorModNotFound = 126;
inline constexpr int kErrorProcNotFound = 127;
inline constexpr int kErrorWaitNoChildren = 128;
inline constexpr int kErrorSeekOnDevice = 132;
inline constexpr int kErrorDirNotEmpty = 145;
inline constexpr int kErrorBusy = 170;
inline constexpr int kErrorBadExeFormat = 193;
inline constexpr int kErrorFilenameExceedRange = 206;
inline constexpr int kErrorDirectory = 267;
// 280 to 282: extended attributes that a copy could not carry over.
inline constexpr int kErrorEasNotCopiedFirst = 280;
inline constexpr int kErrorEasNotCopiedLast = 282;
inline constexpr int kErrorInvalidProcessId = 303;
inline constexpr int kErrorCodePageNotFound = 444;
inline constexpr int kErrorTimeout = 640;
inline constexpr int kErrorAlreadyExists = 183;
inline constexpr int kErrorSemNotFound = 187;

// The one place host errno values become system error numbers (0 for 0).
int ErrorFromErrno(int err);
// Message text for a system error, with "%1" replaced by insertion; the text of
// an unknown number says so with the number.
std::string SystemMessage(int number, std::string_view insertion);

}  // namespace kesh::os
