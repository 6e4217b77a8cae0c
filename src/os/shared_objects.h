// Internal to os/: the host names of the shared objects, the owner check and
// the per-user creation lock that serialises opening, creating and the last
// close of segments and semaphores.
#pragma once
#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <string_view>

namespace kesh::os::detail {

// "\SHAREMEM\AKESH-16" -> "kesh.<uid>[.<namespace>].AKESH-16"; other classes keep
// their first component ("\SEM\KESH\ALIAS.SEM" -> "...SEM!KESH!ALIAS.SEM").
std::string HostObjectName(std::string_view name);
// The user's private directory of shared objects ("/" at its end).
const std::string& ObjectDirectory();
// The same name in that directory, for files beside segments.
std::string HostObjectPath(std::string_view name);
// True when the open object belongs to this user and nobody else may use it.
bool PrivateToUser(int fd);
bool PrivateToUser(const struct stat& st);
// Opens (creating 0600 if asked) a file beside the segments and checks that it
// is private to the user: the descriptor, or -1 with error set to a system error.
// The file's status is left in st when asked for.
int OpenPrivateFile(const std::string& path, bool create, int& error, struct stat* st = nullptr);

// True while path names the object open as fd.
bool SameObject(int fd, const std::string& path);
bool SameObject(const struct stat& byFd, const std::string& path);
// Takes an exclusive flock on the file under path, creating it if needed, and
// makes sure the file locked is still the one under the name (a holder may
// remove it on release): the descriptor, or -1 with error set.
int LockNamedFile(const std::string& path, int& error, struct stat* status = nullptr);
// Releases such a lock and removes the file, so none is left behind.
void UnlockNamedFile(int fd, const std::string& path);

// Takes the creation lock or, when this process holds it already, one more
// hold of it: true, or false with error set. Each success needs one release.
bool AcquireCreationLock(int& error);
// In a copy made by fork whose inherited descriptors are closed already: the
// kept lock file was the parent's (its number may be reused by now).
void ForgetCreationLockOfParent();
void ReleaseCreationLock();

// Holds the per-user creation lock for its lifetime (its file stays when the
// lock is released). Nested inside another CreationLock of this process it
// does nothing, so a run of operations can share one lock (SharedObjectsLock).
class CreationLock {
 public:
  CreationLock();
  ~CreationLock();
  CreationLock(const CreationLock&) = delete;
  CreationLock& operator=(const CreationLock&) = delete;
  bool Held() const { return held_; }
  int Error() const { return error_; }

 private:
  bool held_ = false;
  int error_ = 0;
};

// What a failed call on a shared object means to the shell: the system's
// numbers, with 183 for an object that exists and 8 (not enough memory) when
// the memory behind /dev/shm runs out.
int ObjectError(int err);

// True when the file open as fd (status st) is a segment nobody holds.
bool UnheldSegment(int fd, const struct stat& st);

// The SIGBUS guard of mapped segments (segment_guard.cpp): a mapping
// registered here survives its file being truncated (see SharedMemoryLost).
void GuardMapping(std::byte* base, std::size_t size);
// The guard's SIGBUS handler without a mapping yet (it also restores the
// terminal before a bus error that is no segment's ends the process).
void InstallBusErrorGuard();
void UnguardMapping(const std::byte* base);

// flock that retries when a signal interrupts it: 0 or errno.
int LockFile(int fd, int operation);

}  // namespace kesh::os::detail
