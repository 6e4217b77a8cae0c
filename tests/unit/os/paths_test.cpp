// Drives, per-drive current directories and the two-way name mapping.
#include "os_fixture.h"

#include "os/dir_cache.h"
#include "os/errors.h"

namespace kesh::os {
namespace {

using PathsTest = DriveFixture;

TEST_F(PathsTest, FullNameResolvesDotsSlashesAndDrives) {
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(CurrentDirectory('C'), "\\");
  EXPECT_EQ(FullName("dir\\sub\\..\\x"), "C:\\dir\\x");
  EXPECT_EQ(FullName("\\a/b/./c"), "C:\\a\\b\\c");
  EXPECT_EQ(FullName("e:file"), "E:\\file");
  EXPECT_EQ(FullName("..\\..\\up"), "C:\\up");
  EXPECT_EQ(FullName("c:"), "C:\\");
}

TEST_F(PathsTest, HostPathFindsEachComponentWithoutRegardToCase) {
  EXPECT_EQ(HostPath("c:\\DIR\\sub\\file.txt"), root_ + "/Dir/Sub/File.TXT");
  EXPECT_EQ(HostPath("E:\\SUB"), root_ + "/Dir/Sub");
  // A new name keeps the case typed, also below a directory found by case.
  EXPECT_EQ(HostPath("dir\\NewFile"), root_ + "/Dir/NewFile");
  EXPECT_EQ(HostPath("nodir\\X"), root_ + "/nodir/X");
}

TEST_F(PathsTest, ExistingHostPathNamesOnlyWhatIsThere) {
  Touch("Dir/Sub/Exact");
  EXPECT_EQ(ExistingHostPath("dir\\sub\\file.txt"), root_ + "/Dir/Sub/File.TXT");  // case differs on the way
  EXPECT_EQ(ExistingHostPath("Dir\\Sub\\FILE.TXT"), root_ + "/Dir/Sub/File.TXT");  // only the last name differs
  EXPECT_EQ(ExistingHostPath("Dir\\Sub\\Exact"), root_ + "/Dir/Sub/Exact");
  EXPECT_EQ(ExistingHostPath("Dir\\Sub"), root_ + "/Dir/Sub");
  EXPECT_EQ(ExistingHostPath("Dir\\Sub\\missing"), std::nullopt);
  EXPECT_EQ(ExistingHostPath("dir\\nodir\\file.txt"), std::nullopt);
  EXPECT_EQ(ExistingHostPath("Dir\\Sub\\File.TXT\\below"), std::nullopt);  // a file is no directory
}

TEST_F(PathsTest, ExactCaseWinsThenTheFirstInByteOrder) {
  Touch("readme");
  Touch("README");
  Touch("ReadMe");
  EXPECT_EQ(HostPath("readme"), root_ + "/readme");
  EXPECT_EQ(HostPath("ReadMe"), root_ + "/ReadMe");
  EXPECT_EQ(HostPath("rEADME"), root_ + "/README");
}

TEST_F(PathsTest, CachedListingNoticesNewFiles) {
  EXPECT_EQ(HostPath("late.txt"), root_ + "/late.txt");
  Touch("Late.TXT");
  EXPECT_EQ(HostPath("late.txt"), root_ + "/Late.TXT");
  std::filesystem::remove(root_ + "/Late.TXT");
  EXPECT_EQ(HostPath("late.txt"), root_ + "/late.txt");
}

TEST_F(PathsTest, OneScopeAnswersManyCandidatesFromOneLook) {
  Touch("Dir/Sub/Tool.BTM");
  Touch("Dir/Sub/tool.cmd");
  {
    const ListingScope scope;
    EXPECT_EQ(ExistingHostPath("dir\\sub\\tool.com"), std::nullopt);
    EXPECT_EQ(ExistingHostPath("dir\\sub\\tool.btm"), root_ + "/Dir/Sub/Tool.BTM");
    EXPECT_EQ(ExistingHostPath("dir\\sub\\tool.cmd"), root_ + "/Dir/Sub/tool.cmd");  // the exact name
    EXPECT_EQ(ExistingHostPath("Dir\\Sub\\File.TXT"), root_ + "/Dir/Sub/File.TXT");
    // A directory spelled in another case, and one that is missing, resolved once each.
    EXPECT_EQ(ExistingHostPath("DIR\\SUB\\tool.com"), std::nullopt);
    EXPECT_EQ(ExistingHostPath("DIR\\SUB\\TOOL.btm"), root_ + "/Dir/Sub/Tool.BTM");
    EXPECT_EQ(ExistingHostPath("nodir\\sub\\tool.com"), std::nullopt);
    EXPECT_EQ(ExistingHostPath("nodir\\sub\\tool.btm"), std::nullopt);
    EXPECT_EQ(HostPath("DIR\\nodir\\new"), root_ + "/Dir/nodir/new");
    EXPECT_EQ(HostPath("DIR\\nodir\\other"), root_ + "/Dir/nodir/other");
  }
  Touch("Dir/Sub/tool.com");  // after the scope the disk is asked again
  EXPECT_EQ(ExistingHostPath("dir\\sub\\tool.com"), root_ + "/Dir/Sub/tool.com");
}

TEST_F(PathsTest, ShellNameUsesTheDriveWithTheLongestRoot) {
  EXPECT_EQ(ShellName(root_ + "/Dir/Sub"), "E:\\Sub");
  EXPECT_EQ(ShellName(root_ + "/Other"), "C:\\Other");
  EXPECT_EQ(ShellName(root_), "C:\\");
  // No drive has the host root (C: is mapped elsewhere): the root gets the
  // last free letter, so a path outside every drive still has a drive.
  EXPECT_EQ(ShellName("/usr/bin"), "Z:\\usr\\bin");
  EXPECT_EQ(HostPath("Z:\\usr\\bin"), "/usr/bin");
}

TEST_F(PathsTest, EachDriveKeepsItsOwnDirectory) {
  ASSERT_EQ(SetCurrentDirectory("dir\\SUB"), 0);
  EXPECT_EQ(CurrentDirectory('C'), "\\Dir\\Sub");  // the case on disk
  EXPECT_EQ(std::filesystem::current_path().string(), root_ + "/Dir/Sub");
  ASSERT_EQ(SetCurrentDirectory("E:sub"), 0);
  EXPECT_EQ(CurrentDirectory('E'), "\\Sub");
  EXPECT_EQ(CurrentDrive(), 'C');  // changing E:'s directory stays on C:
  ASSERT_EQ(SetCurrentDrive('e'), 0);
  EXPECT_EQ(std::filesystem::current_path().string(), root_ + "/Dir/Sub");
  EXPECT_EQ(FullName("x"), "E:\\Sub\\x");
}

TEST_F(PathsTest, ErrorsForMissingDirectoriesAndDrives) {
  EXPECT_EQ(SetCurrentDirectory("nosuch"), kErrorPathNotFound);
  EXPECT_EQ(SetCurrentDirectory("dir\\sub\\file.txt"), kErrorPathNotFound);
  EXPECT_EQ(SetCurrentDrive('Q'), kErrorInvalidDrive);
  EXPECT_FALSE(DriveExists('Q'));
  EXPECT_EQ(CurrentDirectory('C'), "\\");
}

}  // namespace
}  // namespace kesh::os
