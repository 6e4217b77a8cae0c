// The helper threads, and a large directory read through them against the
// same entries read one by one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "os/directory.h"
#include "os/os_fixture.h"
#include "os/parallel.h"
#include "os/worker_pool.h"

namespace kesh::os {
namespace {

TEST(TaskGroup, EveryTaskRunsOnceWhileMoreAreAdded) {
  std::vector<std::atomic<int>> runs(2000);
  TaskGroup group;
  for (std::size_t i = 0; i < runs.size(); ++i) group.Add([&runs, i] { ++runs[i]; });
  group.Finish();
  for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i;
  std::vector<int> parts(WorkerThreads() + 3, 0);
  ForEachPart(parts.size(), [&](std::size_t p) { ++parts[p]; });
  EXPECT_EQ(std::count(parts.begin(), parts.end(), 1), static_cast<std::ptrdiff_t>(parts.size()));
}

TEST(TaskGroup, AFailedTaskIsReportedAtFinishAfterTheOthers) {
  std::atomic<int> done = 0;
  TaskGroup group;
  for (int i = 0; i < 50; ++i)
    group.Add([&done, i] {
      if (i == 7) throw std::runtime_error("task 7");
      ++done;
    });
  EXPECT_THROW(group.Finish(), std::runtime_error);
  EXPECT_EQ(done.load(), 49);
}

// A shell forked for a pipe has none of its parent's helpers and starts
// none (what the parent's threads held at the fork stays held there): its
// work is done on its own thread, a task's failure still reported at Finish.
// The parent's helpers are busy starting when it forks.
TEST(TaskGroup, AForkedChildDoesItsOwnWorkOnItsOwnThread) {
  std::vector<int> warm(64);
  ForEachPart(warm.size(), [&](std::size_t p) { warm[p] = 1; });
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(120);  // a child left waiting for helpers it does not have ends
    const std::thread::id self = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn(64);
    ForEachPart(ranOn.size(), [&](std::size_t p) { ranOn[p] = std::this_thread::get_id(); });
    bool reported = false;
    try {
      TaskGroup group;
      group.Add([] { throw std::runtime_error("in the child"); });
      group.Add([] {});
      group.Finish();
    } catch (const std::runtime_error&) {
      reported = true;
    }
    const bool alone =
        std::count(ranOn.begin(), ranOn.end(), self) == 64 && WorkerThreads() == 1 && WorkerPool::UsefulThreads(8) == 0;
    ::_exit(alone && reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

class LargeDirectoryTest : public DriveFixture {
 protected:
  void Attribute(const std::string& rel, const std::string& name, const std::string& value) {
    ASSERT_EQ(::setxattr((root_ + "/" + rel).c_str(), name.c_str(), value.data(), value.size(), 0), 0) << rel;
  }
};

// Enough entries for many batches on several threads, of every kind the
// per-entry calls tell apart.
TEST_F(LargeDirectoryTest, ReadThroughTheHelpersAgreesWithOneByOne) {
  namespace fs = std::filesystem;
  fs::create_directory(root_ + "/many");
  if (::setxattr((root_ + "/many").c_str(), "user.probe", "1", 1, 0) != 0)
    GTEST_SKIP() << "no user extended attributes here";
  for (int i = 0; i < 1500; ++i) {
    const std::string rel = "many/f" + std::to_string(i);
    switch (i % 10) {
      case 0:
        Touch(rel, "hidden");
        Attribute(rel, "user.kesh.attrib", "H");
        break;
      case 1:
        Touch(rel, "system");
        Attribute(rel, "user.kesh.attrib", "HS");
        break;
      case 2:
        Touch(rel, "archive cleared");
        ASSERT_EQ(WriteAttributes("C:\\" + rel, 0), 0);
        break;
      case 3:
        Touch(rel, "other attributes");
        Attribute(rel, "user.comment", "twelve bytes");
        break;
      case 4: fs::create_directory(root_ + "/" + rel); break;
      case 5: fs::create_symlink(root_ + "/many/f0", root_ + "/" + rel); break;
      case 6: fs::create_symlink(root_ + "/many/missing", root_ + "/" + rel); break;
      case 7:
        Touch(rel, "read-only");
        fs::permissions(root_ + "/" + rel, fs::perms::owner_read);
        break;
      case 8:
        Touch(rel, "unreadable");
        fs::permissions(root_ + "/" + rel, fs::perms::none);
        break;
      default: Touch(rel, std::string(static_cast<std::size_t>(i), 'x')); break;
    }
  }
  Touch("many/.profile", "dot name");
  std::vector<DirectoryEntry> all, attributesOnly;
  ASSERT_EQ(ReadHostDirectory("C:\\many", all), 0);
  ASSERT_EQ(ReadHostDirectory("C:\\many", attributesOnly, {}, kFieldAttributes), 0);
  std::multiset<std::string> listed;
  for (const fs::directory_entry& d : fs::directory_iterator(root_ + "/many")) listed.insert(d.path().filename());
  std::multiset<std::string> read;
  ASSERT_EQ(all.size(), attributesOnly.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const DirectoryEntry& e = all[i];
    ASSERT_EQ(e.name, attributesOnly[i].name) << "the order the directory gives";
    if (e.name == "." || e.name == "..") continue;
    read.insert(e.name);
    DirectoryEntry one;
    ASSERT_EQ(ReadEntry("C:\\many\\" + e.name, one), 0) << e.name;
    EXPECT_EQ(e.attributes, one.attributes) << e.name;
    EXPECT_EQ(e.size, one.size) << e.name;
    EXPECT_EQ(e.writeTime, one.writeTime) << e.name;
    EXPECT_EQ(e.link, one.link) << e.name;
    EXPECT_EQ(e.dangling, one.dangling) << e.name;
    EXPECT_EQ(e.eaSize, one.eaSize) << e.name;
    EXPECT_EQ(e.links, one.links) << e.name;
    // Without the status the read-only bit is unknown; the rest is the same.
    EXPECT_EQ(attributesOnly[i].attributes, one.attributes & ~kAttrReadOnly) << e.name << " (attributes only)";
  }
  EXPECT_EQ(read, listed);
}

}  // namespace
}  // namespace kesh::os
