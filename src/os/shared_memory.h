// Named shared segments ("\SHAREMEM\NAME") and named semaphores ("\SEM\...",
// "\SEM32\..."), private to the user (and to KESH_NAMESPACE when set). A
// segment is mapped at its largest size (64 KB); it vanishes with its last
// holder, crashed holders included.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/errors.h"

namespace kesh::os {

inline constexpr std::size_t kSegmentMapSize = 65536;

// Holds the per-user lock under which segments, queues and events are opened,
// created and finally closed, for its lifetime: a run of such calls inside it
// takes the lock once instead of once each. Nothing that may wait (output to a
// pipe, say) belongs inside, since every shell of the user waits for it. When
// the lock cannot be had, each call inside takes (or reports) it itself.
class SharedObjectsLock {
 public:
  SharedObjectsLock();
  ~SharedObjectsLock();
  SharedObjectsLock(const SharedObjectsLock&) = delete;
  SharedObjectsLock& operator=(const SharedObjectsLock&) = delete;

 private:
  bool held_ = false;
};

struct SharedMemory {
  std::byte* base = nullptr;  // kSegmentMapSize bytes mapped
  int fd = -1;
  std::string name;
  long holder = 0;  // the process that holds it (a forked copy does not)
  // The file behind fd, so that the last close can tell it is still the one
  // under the name with one look at the name.
  std::uint64_t device = 0, inode = 0;
  bool IsOpen() const { return base != nullptr; }
};

// Opens an existing segment: 0, 2 when there is none, 5 when the object under
// the name belongs to another user or others may write it.
int OpenSharedMemory(std::string_view name, SharedMemory& out);
// Creates a new segment (zero-filled) whose logical size is size: 0, 183 when
// it exists already, 5 as above, 8 when size is above kSegmentMapSize.
int CreateSharedMemory(std::string_view name, SharedMemory& out, std::size_t size = kSegmentMapSize);
// Opens the segment of that name, or creates it (zero-filled, logical size
// size) when there is none or only one nobody holds; created tells which.
// 0, 5 as above, 8 when size is above kSegmentMapSize or no segment could
// be had.
int OpenOrCreateSharedMemory(std::string_view name, SharedMemory& out, std::size_t size, bool& created);
// A segment without a name, shared only with the copies this process makes
// by fork from now on (no object to create, lock or remove). 0, or 8.
int CreateUnnamedSharedMemory(SharedMemory& out);
// Releases this process's hold; the last holder's close removes the segment.
// processEnding: the mapping is left to the end of the process.
void CloseSharedMemory(SharedMemory& segment, bool processEnding = false);
// Takes the name away from a segment whose holders all have it mapped (a
// pipe's child once it attached, or a forked copy that inherited the
// mapping): nobody can open it by name any more, and it vanishes when the
// last mapping goes, however its holders end. The name is left alone when it
// names another object by now.
void DropSharedMemoryName(const SharedMemory& segment);
// In a forked copy: the segment its parent opened (the same lock) is this
// process's to hold from now on, its close counting as a holder's close.
void TakeOverSharedMemory(SharedMemory& segment);
// In a forked copy, for a segment its parent holds (and holds on until it has
// collected the copy): a hold of the copy's own, a new descriptor of the same
// object, the mapping kept. While the parent holds it, the name still names
// it, so this is what opening it by name would give. 0 or a system error
// (the segment is left as it was).
int HoldInheritedSharedMemory(SharedMemory& segment);
bool SharedMemoryExists(std::string_view name);
// Removes the names of this user's (and namespace's) objects that nobody
// holds any more (segments, semaphores, queues): what a process killed
// outright could not let go.
void RemoveUnheldObjects();
// A segment whose file was truncated under its holders is lost: the access
// that met the missing pages went on over zero pages of this process alone,
// and so does every later one. Its holder should let it go.
bool SharedMemoryLost(const SharedMemory& segment);
// How many segments were lost so far (a cheap check before asking each).
unsigned SharedMemoryLosses();

// The logical size lives in the segment, so every holder sees a change at once.
std::size_t SegmentSize(const SharedMemory& segment);
// Changes the logical size in place (the mapping never moves): 0, or 8 when the
// new size is above kSegmentMapSize.
int ResizeSharedMemory(SharedMemory& segment, std::size_t size);
// The word that holds the logical size (for lists that track it themselves).
std::uint32_t* SegmentSizeWord(SharedMemory& segment);
// A change counter in the segment's header, for lists that let readers go
// without the lock (odd while a change is under way).
std::uint32_t* SegmentSequenceWord(SharedMemory& segment);

struct NamedMutex {
  int fd = -1;
  std::string name;
};
// Opens or creates the mutex; 0 or a system error.
int OpenMutex(std::string_view name, NamedMutex& out);
int LockMutex(NamedMutex& mutex);  // blocks; a holder that dies releases it
void UnlockMutex(NamedMutex& mutex);
void CloseMutex(NamedMutex& mutex);

struct NamedEvent {
  int lockFd = -1;
  int fifoFd = -1;
  std::string name;
  bool creator = false;
};
// Creates the event semaphore; it exists while its creator holds it. 0, or 183
// when another process holds it already.
int CreateEvent(std::string_view name, NamedEvent& out);
// Opens an existing event: 0, or 187 (not found) when nobody holds it.
int OpenEvent(std::string_view name, NamedEvent& out);
int PostEvent(NamedEvent& event);
// Waits for a post; timeoutMs < 0 waits forever. 0 posted, 640 timeout.
int WaitEvent(NamedEvent& event, int timeoutMs);
void CloseEvent(NamedEvent& event);
bool EventExists(std::string_view name);

// The host name of a shared object ("kesh.<uid>[.<namespace>].<name>"), as it
// appears in the user's object directory; for tests and diagnostics.
std::string SharedObjectName(std::string_view name);
// That directory ("/" at its end): $XDG_RUNTIME_DIR, or /dev/shm/kesh.<uid>.
std::string SharedObjectDirectory();

}  // namespace kesh::os
