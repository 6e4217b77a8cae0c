// File and handle operations over shell names.
#include "os_fixture.h"

#include <filesystem>

#include "os/errors.h"
#include "os/files.h"

namespace kesh::os {
namespace {

using FilesTest = DriveFixture;

TEST_F(FilesTest, OpensAnExistingFileInAnotherCase) {
  std::string text;
  ASSERT_EQ(ReadWholeFile("DIR\\SUB\\FILE.txt", text), 0);
  EXPECT_EQ(text, "contents");
  EXPECT_TRUE(PathExists("dir\\sub\\file.txt"));
  EXPECT_TRUE(IsDirectory("e:\\sub"));
  EXPECT_FALSE(IsDirectory("dir\\sub\\file.txt"));
}

TEST_F(FilesTest, WritingAnotherCaseOverwritesTheExistingFile) {
  Touch("readme", "old");
  Handle h;
  // The name is matched to the existing readme before anything is created; otherwise two files
  // differing only in case would stand side by side.
  ASSERT_EQ(OpenFile("README", OpenMode::Write, h), 0);
  std::size_t written = 0;
  ASSERT_EQ(WriteHandle(h, "new", 3, written), 0);
  CloseHandle(h);
  EXPECT_EQ(Read("readme"), "new");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/README"));
}

TEST_F(FilesTest, RefusesWritesTheSystemWouldRefuse) {
  Touch("locked", "keep");
  std::filesystem::permissions(root_ + "/locked", std::filesystem::perms::owner_read);
  Handle h;
  EXPECT_EQ(OpenFile("locked", OpenMode::Write, h), kErrorAccessDenied);
  EXPECT_EQ(OpenFile("locked", OpenMode::Append, h), kErrorAccessDenied);
  EXPECT_EQ(Read("locked"), "keep");  // even for root, who ignores the bits
  // Linux itself lets a directory be opened for reading, so this refusal has to come from
  // OpenFile.
  EXPECT_EQ(OpenFile("dir", OpenMode::Read, h), kErrorAccessDenied);
  EXPECT_EQ(OpenFile("dir\\sub\\file.txt", OpenMode::CreateNew, h), kErrorFileExists);
  EXPECT_EQ(OpenFile("missing", OpenMode::Read, h), kErrorFileNotFound);
  EXPECT_EQ(OpenFile("q:\\x", OpenMode::Read, h), kErrorInvalidDrive);
}

TEST_F(FilesTest, DeviceNamesMapToDevices) {
  for (const char* name : {"NUL", "nul:", "\\DEV\\NUL"}) {
    Handle h;
    ASSERT_EQ(OpenFile(name, OpenMode::Write, h), 0) << name;
    EXPECT_EQ(KindOf(h), HandleKind::CharDevice);
    CloseHandle(h);
  }
  EXPECT_FALSE(std::filesystem::exists(root_ + "/NUL"));
}

TEST_F(FilesTest, KindsOfHandles) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(KindOf(fds[0]), HandleKind::Pipe);
  ::close(fds[0]);
  ::close(fds[1]);
  // This check must come before the OpenFile below: a new descriptor takes the lowest free number,
  // which could be this one again.
  EXPECT_EQ(KindOf(fds[0]), HandleKind::Closed);
  Handle h;
  ASSERT_EQ(OpenFile("dir\\sub\\file.txt", OpenMode::Read, h), 0);
  EXPECT_EQ(KindOf(h), HandleKind::File);
  std::int64_t pos = 0;
  // Offset 0 from origin 2, the end of the file, reports its size: the 8 bytes of "contents".
  EXPECT_EQ(SeekHandle(h, 0, 2, pos), 0);
  EXPECT_EQ(pos, 8);
  CloseHandle(h);
}

}  // namespace
}  // namespace kesh::os
