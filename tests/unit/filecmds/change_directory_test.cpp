#include <gtest/gtest.h>

#include <filesystem>

#include "../os/os_fixture.h"
#include "filecmds/files.h"
#include "lists/history.h"
#include "lists/lists.h"
#include "os/paths.h"

namespace kesh {
namespace {

class ChangeDirectoryTest : public os::DriveFixture {
 protected:
  void SetUp() override {
    os::DriveFixture::SetUp();
    std::filesystem::create_directories(root_ + "/Dir/Sub/Deep/Er");
    std::filesystem::create_directories(root_ + "/Projects/Alpha");
    PreviousDirectory().clear();
  }
  void TearDown() override {
    SetEnvVar("CDPATH", "");
    os::DriveFixture::TearDown();
  }
  static std::string Where() {
    return std::string(1, os::CurrentDrive()) + ":" + os::CurrentDirectory(os::CurrentDrive());
  }
};

TEST_F(ChangeDirectoryTest, FullPathsExpandRunsOfDots) {
  ASSERT_EQ(ChangeDirectory("C:\\Dir\\Sub\\Deep\\Er", true), 0);
  EXPECT_EQ(MakeFullPath("....", true).value(), "C:\\Dir");
  EXPECT_EQ(MakeFullPath("...", true).value(), "C:\\Dir\\Sub");
  EXPECT_EQ(MakeFullPath("..\\x\\.\\y\\", true).value(), "C:\\Dir\\Sub\\Deep\\x\\y\\");
  EXPECT_EQ(MakeFullPath("\\a/b", true).value(), "C:\\a\\b");
  EXPECT_FALSE(MakeFullPath("Q:\\x", true).has_value());
}

TEST_F(ChangeDirectoryTest, CdPathDashAndDrives) {
  SetEnvVar("CDPATH", "C:\\nothere; C:\\Projects");
  ASSERT_EQ(ChangeDirectory("alpha", false), 0);
  EXPECT_EQ(Where(), "C:\\Projects\\Alpha");
  ASSERT_EQ(ChangeDirectory("C:\\Dir", false), 0);
  ASSERT_EQ(ChangeDirectory("-", false), 0);
  EXPECT_EQ(Where(), "C:\\Projects\\Alpha");
  // A name with a drive or a leading backslash is never searched along CDPATH.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ChangeDirectory("\\alpha", false), 2);
  EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
  // Without the drive change, E: gets its own current directory while C: stays current.
  ASSERT_EQ(ChangeDirectory("E:\\Sub", false), 0);
  EXPECT_EQ(os::CurrentDrive(), 'C');
  ASSERT_EQ(ChangeDirectory("E:\\Sub", true), 0);
  EXPECT_EQ(Where(), "E:\\Sub");
  EXPECT_TRUE(IsDirectory("C:\\"));
  EXPECT_TRUE(IsDirectory("C:\\dir\\sub"));
  EXPECT_FALSE(IsDirectory("C:\\Dir\\*"));
}

TEST_F(ChangeDirectoryTest, RememberedChangesFeedTheDirectoryHistory) {
  ListClear(DirHistoryList());
  ASSERT_EQ(ChangeDirectory("C:\\Dir", true), 0);
  ASSERT_EQ(ChangeDirectory("C:\\Projects", true), 0);
  // The directory being left is stored even when the change fails.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ChangeDirectory("C:\\Missing", true), 2);
  ::testing::internal::GetCapturedStderr();
  // A change that does not remember (ENDLOCAL's) stores nothing.
  ASSERT_EQ(ChangeDirectory("C:\\Dir\\Sub", true, false), 0);
  ASSERT_EQ(ChangeDirectory("C:\\Dir", true), 0);
  // A directory left again moves to the end (it stands once, case ignored).
  ASSERT_EQ(ChangeDirectory("c:\\projects", true), 0);
  const std::vector<std::string_view> entries = ListEntries(DirHistoryList());
  EXPECT_EQ(entries, (std::vector<std::string_view>{"C:\\", "C:\\Projects", "C:\\Dir\\Sub", "C:\\Dir"}));
  EXPECT_EQ(PreviousDirectory(), "C:\\Dir");
}

}  // namespace
}  // namespace kesh
