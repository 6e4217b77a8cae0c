// Named segments, mutexes, events and queues: sharing, lifetime with crashed
// holders, and refusal of objects another user could have planted.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os/errors.h"
#include "os/queue.h"
#include "os/shared_memory.h"

namespace kesh::os {
namespace {

// The file behind a shared object's name, for tests that plant a file there or check that none is
// left.
std::string HostPath(std::string_view name) { return SharedObjectDirectory() + SharedObjectName(name); }

// Runs body in a child that ends with _exit (never returning into the tests).
template <typename F>
pid_t Child(F body) {
  // The child works on a copy of the parent's memory: a body that captures by reference reads the
  // values as they were at the fork, and what it assigns stays in the child. Results come back
  // through the exit status, a pipe or a shared object.
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  return pid;
}

// Returns the raw wait status, not the exit code. It is 0 only for a child that exited with code
// 0, so comparing it with 0 also catches one ended by a signal.
int WaitChild(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Runs take() in a child (the objects are plain handles: what it opened stays
// held after it returns); once it returned true the child is killed outright.
// False when it never got there.
template <typename F>
bool KilledWhileHolding(F take) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t pid = Child([&] {
    if (take()) {
      const char c = 1;
      (void)!::write(ready[1], &c, 1);
      ::pause();
    }
  });
  ::close(ready[1]);
  char c = 0;
  // One byte means take() returned true. If it returned false, the child exits without writing and
  // the read ends with 0; that works only because the parent has closed its own copy of the write
  // end, without which it would wait forever.
  const bool held = ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  // Waiting makes sure the child is really gone, its descriptors closed, before the caller looks
  // at what it left behind.
  WaitChild(pid);
  return held;
}

TEST(SharedObjectNames, CarryUserNamespaceAndUpperCasedPath) {
  // KESH_NAMESPACE has to be set in the environment the tests run in, as its value goes straight
  // into the expected prefix.
  const std::string prefix = "kesh." + std::to_string(::geteuid()) + "." + std::getenv("KESH_NAMESPACE") + ".";
  // The leading SHAREMEM part is dropped, while SEM stays in the name. Remaining backslashes
  // become "!", so a name with several parts still gives a single file name.
  EXPECT_EQ(SharedObjectName("\\SHAREMEM\\AKESH-16"), prefix + "AKESH-16");
  EXPECT_EQ(SharedObjectName("\\sharemem\\kesh-16\\shell001.000"), prefix + "KESH-16!SHELL001.000");
  EXPECT_EQ(SharedObjectName("\\SEM\\KESH\\ALIAS.SEM"), prefix + "SEM!KESH!ALIAS.SEM");
}

TEST(SharedMemory, HoldersShareBytesAndSizeAndTheLastCloseRemovesIt) {
  const char* name = "\\SHAREMEM\\TEST-SHARE";
  SharedMemory a, b;
  ASSERT_EQ(CreateSharedMemory(name, a, 2048), 0);
  EXPECT_EQ(CreateSharedMemory(name, b), kErrorAlreadyExists);
  ASSERT_EQ(OpenSharedMemory(name, b), 0);
  EXPECT_EQ(a.base[100], std::byte{0});
  a.base[100] = std::byte{42};
  EXPECT_EQ(b.base[100], std::byte{42});
  EXPECT_EQ(SegmentSize(b), 2048u);
  // The size belongs to the segment and not to the handle: a resize through a must be visible
  // through b at once.
  EXPECT_EQ(ResizeSharedMemory(a, 4096), 0);
  EXPECT_EQ(SegmentSize(b), 4096u);
  EXPECT_NE(ResizeSharedMemory(a, kSegmentMapSize + 1), 0);
  b.base[kSegmentMapSize - 1] = std::byte{1};  // the whole 64 KB is mapped

  CloseSharedMemory(a);
  EXPECT_TRUE(SharedMemoryExists(name));
  CloseSharedMemory(b);
  EXPECT_FALSE(SharedMemoryExists(name));
  EXPECT_EQ(OpenSharedMemory(name, a), kErrorFileNotFound);
}

TEST(SharedMemory, ContentsDoNotOutliveAHolderThatCrashed) {
  const char* name = "\\SHAREMEM\\TEST-CRASH";
  const pid_t pid = Child([&] {
    SharedMemory s;
    if (CreateSharedMemory(name, s) == 0) s.base[0] = std::byte{'x'};
    // SIGKILL can't be caught, so the child ends without closing the segment.
    std::raise(SIGKILL);
  });
  WaitChild(pid);
  SharedMemory s;
  EXPECT_EQ(OpenSharedMemory(name, s), kErrorFileNotFound);
  ASSERT_EQ(CreateSharedMemory(name, s), 0);
  EXPECT_EQ(s.base[0], std::byte{0});
  CloseSharedMemory(s);
}

TEST(SharedMemory, OpenOrCreateOpensAHeldSegmentAndMakesAnyOtherAfresh) {
  const char* name = "\\SHAREMEM\\TEST-EITHER";
  bool created = false;
  SharedMemory a, b;
  ASSERT_EQ(OpenOrCreateSharedMemory(name, a, 1024, created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(SegmentSize(a), 1024u);
  a.base[7] = std::byte{42};
  // The flag is still true from the first call, so reading false below proves that this call wrote
  // it.
  ASSERT_EQ(OpenOrCreateSharedMemory(name, b, 2048, created), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(b.base[7], std::byte{42});
  EXPECT_EQ(SegmentSize(b), 1024u);  // the holder's size stands
  CloseSharedMemory(a);
  CloseSharedMemory(b);
  EXPECT_FALSE(SharedMemoryExists(name));

  // A holder that crashed, and a creator that died before sizing its file:
  // either way nobody holds what is there, so the segment starts empty.
  const pid_t pid = Child([&] {
    SharedMemory s;
    bool made = false;
    if (OpenOrCreateSharedMemory(name, s, 1024, made) == 0) s.base[7] = std::byte{'x'};
    std::raise(SIGKILL);
  });
  WaitChild(pid);
  ASSERT_EQ(OpenOrCreateSharedMemory(name, a, 1024, created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(a.base[7], std::byte{0});
  CloseSharedMemory(a);
  // O_EXCL makes this fail if the last close above had left the file in place. The new file has
  // length 0, like that of a creator that died before sizing it.
  const int empty = ::open(HostPath(name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(empty, 0);
  ::close(empty);
  ASSERT_EQ(OpenOrCreateSharedMemory(name, a, 512, created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(SegmentSize(a), 512u);
  CloseSharedMemory(a);
  EXPECT_FALSE(SharedMemoryExists(name));
}

TEST(SharedMemory, RefusesObjectsOthersCouldWrite) {
  const char* name = "\\SHAREMEM\\TEST-PLANTED";
  const std::string path = HostPath(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // The file is longer than a whole mapping, so it can't be refused for being too short.
  ASSERT_EQ(::ftruncate(fd, kSegmentMapSize + 4096), 0);
  ::fchmod(fd, 0666);
  SharedMemory s;
  bool created = false;
  EXPECT_EQ(OpenSharedMemory(name, s), kErrorAccessDenied);
  EXPECT_EQ(CreateSharedMemory(name, s), kErrorAccessDenied);
  EXPECT_EQ(OpenOrCreateSharedMemory(name, s, 1024, created), kErrorAccessDenied);
  // Only root can give a file away. With the mode back at 0600, the foreign owner is the one thing
  // left to refuse.
  if (::geteuid() == 0) {  // owned by another user, private mode
    ::fchmod(fd, 0600);
    ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
    EXPECT_EQ(OpenSharedMemory(name, s), kErrorAccessDenied);
    EXPECT_EQ(OpenOrCreateSharedMemory(name, s, 1024, created), kErrorAccessDenied);
  }
  ::close(fd);
  ::unlink(path.c_str());
  // The link itself must be refused, not followed to its target.
  ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0);  // a link planted under the name
  EXPECT_EQ(OpenSharedMemory(name, s), kErrorAccessDenied);
  EXPECT_EQ(CreateSharedMemory(name, s), kErrorAccessDenied);
  EXPECT_EQ(OpenOrCreateSharedMemory(name, s, 1024, created), kErrorAccessDenied);
  ::unlink(path.c_str());
}

TEST(NamedMutex, AHolderKilledWhileHoldingItReleasesIt) {
  const char* name = "\\SEM\\KESH\\TEST.SEM";
  // The child locks the mutex and is killed without unlocking or closing it.
  ASSERT_TRUE(KilledWhileHolding([&] {
    NamedMutex m;
    return OpenMutex(name, m) == 0 && LockMutex(m) == 0;
  }));
  NamedMutex m;
  ASSERT_EQ(OpenMutex(name, m), 0);
  EXPECT_EQ(LockMutex(m), 0);  // would block forever if the dead holder kept it
  UnlockMutex(m);
  CloseMutex(m);
}

TEST(NamedMutex, ExcludesEveryOtherHolderAndLeavesNoFileBehind) {
  const char* segmentName = "\\SHAREMEM\\TEST-COUNTER";
  const char* mutexName = "\\SEM\\KESH\\COUNTER.SEM";
  SharedMemory counter;
  ASSERT_EQ(CreateSharedMemory(segmentName, counter), 0);
  constexpr int kProcesses = 4, kRounds = 2000;
  pid_t pids[kProcesses];
  for (pid_t& pid : pids) {
    pid = Child([&] {
      SharedMemory mine;
      if (OpenSharedMemory(segmentName, mine) != 0) ::_exit(1);
      auto* value = reinterpret_cast<volatile int*>(mine.base);
      for (int i = 0; i < kRounds; ++i) {
        NamedMutex m;  // opened and closed each time, as ListLock is
        OpenMutex(mutexName, m);
        LockMutex(m);
        // Reading and writing back are separate steps, so two processes inside at once would lose
        // an increment and the total would fall short of 4 * 2000 = 8000. Volatile makes each
        // round touch the shared memory.
        const int seen = *value;
        *value = seen + 1;
        // There is no UnlockMutex here: closing has to release the lock by itself, or the next
        // round would block.
        CloseMutex(m);
      }
      CloseSharedMemory(mine);
    });
  }
  // All children must have ended before the total is read; a child that couldn't open the segment
  // exits with 1 and shows up here.
  for (pid_t pid : pids) EXPECT_EQ(WaitChild(pid), 0);
  EXPECT_EQ(*reinterpret_cast<volatile int*>(counter.base), kProcesses * kRounds);
  CloseSharedMemory(counter);
  // Every holder has closed the mutex by now, so its file must be gone.
  EXPECT_NE(::access(HostPath(mutexName).c_str(), F_OK), 0);
}

TEST(NamedEvent, ExistsWhileItsCreatorLivesAndWakesTheWaiter) {
  const char* name = "\\SEM32\\TEST\\EVENT";
  NamedEvent created, other;
  EXPECT_EQ(OpenEvent(name, other), kErrorSemNotFound);
  ASSERT_EQ(CreateEvent(name, created), 0);
  EXPECT_TRUE(EventExists(name));
  EXPECT_EQ(CreateEvent(name, other), kErrorAlreadyExists);
  EXPECT_EQ(WaitEvent(created, 30), kErrorTimeout);

  const pid_t pid = Child([&] {
    NamedEvent e;
    if (OpenEvent(name, e) == 0) PostEvent(e);
    CloseEvent(e);
  });
  // The child may post before this wait begins, so a post has to be kept until somebody waits for
  // it.
  EXPECT_EQ(WaitEvent(created, 10000), 0);
  WaitChild(pid);
  EXPECT_TRUE(EventExists(name));  // a poster's close leaves it alone
  CloseEvent(created);
  EXPECT_FALSE(EventExists(name));

  const pid_t crashed = Child([&] {
    NamedEvent e;
    CreateEvent(name, e);
    std::raise(SIGKILL);
  });
  WaitChild(crashed);
  EXPECT_FALSE(EventExists(name));
  ASSERT_EQ(CreateEvent(name, created), 0);
  EXPECT_EQ(WaitEvent(created, 0), kErrorTimeout);  // no post left over
  CloseEvent(created);
}

TEST(NamedQueue, DeliversRecordsInOrder) {
  const char* name = "\\QUEUES\\KESH\\TQTEST";
  EXPECT_EQ(WriteQueue(name, "lost"), kErrorFileNotFound);
  NamedQueue q;
  ASSERT_EQ(CreateQueue(name, q), 0);
  EXPECT_EQ(WriteQueue(name, "old"), 0);
  // Discards "old", so the first record read below has to be "first".
  PurgeQueue(q);
  EXPECT_EQ(WriteQueue(name, "first"), 0);
  EXPECT_EQ(WriteQueue(name, "second"), 0);
  std::string record;
  ASSERT_EQ(ReadQueue(q, record, 1000), 0);
  EXPECT_EQ(record, "first");
  ASSERT_EQ(ReadQueue(q, record, 1000), 0);
  EXPECT_EQ(record, "second");
  EXPECT_EQ(ReadQueue(q, record, 20), kErrorTimeout);
  CloseQueue(q);
  EXPECT_EQ(WriteQueue(name, "late"), kErrorFileNotFound);
}

TEST(SharedObjects, TheNamesOfAKilledHolderAreTakenAwayAndNoOthers) {
  // One name of each kind, in the order segment, mutex, event, queue; the code below picks them by
  // index.
  const std::string dead[] = {"\\SHAREMEM\\TEST-DEAD", "\\SEM\\KESH\\DEAD.SEM", "\\SEM32\\TEST\\DEAD",
                              "\\QUEUES\\KESH\\TQDEAD"};
  ASSERT_TRUE(KilledWhileHolding([&] {
    SharedMemory s;
    NamedMutex m;
    NamedEvent e;
    NamedQueue q;
    return CreateSharedMemory(dead[0], s) == 0 && OpenMutex(dead[1], m) == 0 && LockMutex(m) == 0 &&
           CreateEvent(dead[2], e) == 0 && CreateQueue(dead[3], q) == 0;
  }));

  SharedMemory liveSegment;
  NamedEvent liveEvent;
  NamedQueue liveQueue;
  ASSERT_EQ(CreateSharedMemory("\\SHAREMEM\\TEST-LIVE", liveSegment), 0);
  ASSERT_EQ(CreateEvent("\\SEM32\\TEST\\LIVE", liveEvent), 0);
  ASSERT_EQ(CreateQueue("\\QUEUES\\KESH\\TQLIVE", liveQueue), 0);
  // A longer namespace's objects answer to its own creation lock.
  const std::string other = SharedObjectDirectory() + SharedObjectName("OTHER");
  for (const std::string& path : {other + ".lock", other + ".JUNK"})
    ::close(::open(path.c_str(), O_CREAT | O_RDWR, 0600));

  RemoveUnheldObjects();
  for (const std::string& name : dead) EXPECT_NE(::access(HostPath(name).c_str(), F_OK), 0) << name;
  // An event has a second file, with ".fifo" added to its name, which has to go as well.
  EXPECT_NE(::access((HostPath(dead[2]) + ".fifo").c_str(), F_OK), 0);
  EXPECT_TRUE(SharedMemoryExists("\\SHAREMEM\\TEST-LIVE"));
  EXPECT_TRUE(EventExists("\\SEM32\\TEST\\LIVE"));
  EXPECT_EQ(WriteQueue("\\QUEUES\\KESH\\TQLIVE", "still here"), 0);
  // Nobody holds this file, yet it must stay, because it belongs to the other namespace.
  EXPECT_EQ(::access((other + ".JUNK").c_str(), F_OK), 0);

  CloseSharedMemory(liveSegment);
  CloseEvent(liveEvent);
  CloseQueue(liveQueue);
  ::unlink((other + ".lock").c_str());
  ::unlink((other + ".JUNK").c_str());
}

}  // namespace
}  // namespace kesh::os
