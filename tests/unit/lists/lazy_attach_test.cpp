// What start-up leaves for later: the history lists and the termination queue
// exist only once used, and one creation lock held across a run of calls still
// keeps every other process out.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "lists/options_guard.h"

#include "config/options.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "os/queue.h"
#include "os/shared_memory.h"

namespace kesh {
namespace {

using LazyAttachTest = RestoresOptions;

TEST_F(LazyAttachTest, HistoryListsAndQueueAppearOnFirstUseAndGoAtRelease) {
  TheShell().process.sessionId = 4343;
  TheShell().process.processId = 77;
  Options().LocalAliases = Options().LocalHistory = Options().LocalDirHistory = 1;
  ASSERT_EQ(AttachLists(), 0);
  EXPECT_TRUE(os::SharedMemoryExists("\\SHAREMEM\\AKESH-16.4343"));
  EXPECT_FALSE(os::SharedMemoryExists("\\SHAREMEM\\HKESH-16.4343"));
  EXPECT_FALSE(os::SharedMemoryExists("\\SHAREMEM\\DKESH-16.4343"));

  ASSERT_EQ(ListSet(HistoryList(), "X=1"), 0);
  os::SharedMemory history;
  ASSERT_EQ(os::OpenSharedMemory("\\SHAREMEM\\HKESH-16.4343", history), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(history.base), "X=1");  // the list is the segment
  os::CloseSharedMemory(history);
  EXPECT_FALSE(os::SharedMemoryExists("\\SHAREMEM\\DKESH-16.4343"));

  ASSERT_TRUE(TerminationQueue().IsOpen());
  EXPECT_EQ(os::WriteQueue("\\QUEUES\\KESH\\TQ4343.077", "ended"), 0);
  std::string record;
  EXPECT_EQ(os::ReadQueue(TerminationQueue(), record, 1000), 0);
  EXPECT_EQ(record, "ended");

  ReleaseLists();
  EXPECT_FALSE(os::SharedMemoryExists("\\SHAREMEM\\HKESH-16.4343"));
  EXPECT_FALSE(os::SharedMemoryExists("\\SHAREMEM\\DKESH-16.4343"));
  EXPECT_EQ(os::WriteQueue("\\QUEUES\\KESH\\TQ4343.077", "late"), os::kErrorFileNotFound);
  EXPECT_FALSE(TerminationQueue().IsOpen());  // not recreated after release
  HistoryList();
  EXPECT_FALSE(os::SharedMemoryExists("\\SHAREMEM\\HKESH-16.4343"));  // nor attached again
}

TEST(SharedObjectsLockTest, HeldAcrossCallsKeepsOtherProcessesWaiting) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    char c;
    if (::read(ready[0], &c, 1) != 1) ::_exit(2);
    os::SharedMemory segment;  // waits for the parent's lock
    const int error = os::CreateSharedMemory("\\SHAREMEM\\LOCKTEST", segment, 16);
    ::_exit(error == os::kErrorAlreadyExists ? 0 : 1);
  }
  os::SharedMemory segment;
  {
    os::SharedObjectsLock lock;
    if (::write(ready[1], "x", 1) != 1) FAIL();
    ::usleep(200 * 1000);
    ASSERT_EQ(os::CreateSharedMemory("\\SHAREMEM\\LOCKTEST", segment, 16), 0);  // nested: no wait
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);  // it saw the segment we made first
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  os::CloseSharedMemory(segment);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace kesh
