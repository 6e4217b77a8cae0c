// AttachLists: global or local segment names, sizes of new segments, and an
// existing segment used as it is.
#include <gtest/gtest.h>

#include "lists/options_guard.h"

#include "config/options.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "os/shared_memory.h"

namespace kesh {
namespace {

using AttachListsTest = RestoresOptions;

TEST_F(AttachListsTest, UsesAnExistingSegmentAsItIsAndCreatesTheOthers) {
  TheShell().process.sessionId = 4242;
  os::SharedMemory history;
  ASSERT_EQ(os::CreateSharedMemory("\\SHAREMEM\\HKESH-16", history, 512), 0);
  Options().History = 2048;
  Options().DirHistory = 300;
  Options().LocalAliases = 1;
  ASSERT_EQ(AttachLists(), 0);
  EXPECT_EQ(HistoryList().Size(), 512u);
  EXPECT_EQ(DirHistoryList().Size(), 300u);
  EXPECT_EQ(AliasList().Size(), kAliasSegmentSize);
  EXPECT_TRUE(os::SharedMemoryExists("\\SHAREMEM\\AKESH-16.4242"));
  EXPECT_FALSE(os::SharedMemoryExists("\\SHAREMEM\\AKESH-16"));

  ASSERT_EQ(ListSet(AliasList(), "x=y"), 0);
  os::SharedMemory alias;
  ASSERT_EQ(os::OpenSharedMemory("\\SHAREMEM\\AKESH-16.4242", alias), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(alias.base), "x=y");  // the list is the segment
  os::CloseSharedMemory(alias);

  ReleaseLists();
  EXPECT_FALSE(os::SharedMemoryExists("\\SHAREMEM\\AKESH-16.4242"));
  EXPECT_FALSE(os::SharedMemoryExists("\\SHAREMEM\\DKESH-16"));
  EXPECT_TRUE(os::SharedMemoryExists("\\SHAREMEM\\HKESH-16"));  // still held here
  EXPECT_FALSE(FindAlias("x"));
  os::CloseSharedMemory(history);
}

}  // namespace
}  // namespace kesh
