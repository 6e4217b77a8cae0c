/*
 * Checks that a frame saved by SaveLocalState brings back both drive and directory through
 * RestoreLocalState, after moves within C: and on to E:.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../os/os_fixture.h"
#include "batch/batch_internal.h"
#include "filecmds/files.h"
#include "lists/lists.h"
#include "os/paths.h"

namespace kesh {
namespace {

class LocalStateTest : public os::DriveFixture {};

TEST_F(LocalStateTest, EndlocalReturnsToTheSavedDriveAndDirectory) {
  std::filesystem::create_directories(root_ + "/Other");
  ASSERT_EQ(ChangeDirectory("C:\\Dir", true), 0);
  BatchFrame frame;
  SaveLocalState(frame);
  EXPECT_EQ(frame.savedDirectory.value(), "C:\\Dir");
  ASSERT_EQ(ChangeDirectory("C:\\Other", true), 0);
  // Now the current drive and the directory kept for C: both differ from the saved state, so the
  // restore must put back two things.
  ASSERT_EQ(ChangeDirectory("E:\\Sub", true), 0);
  EXPECT_EQ(RestoreLocalState(frame), 0);
  EXPECT_EQ(os::CurrentDrive(), 'C');
  EXPECT_EQ(os::CurrentDirectory('C'), "\\Dir");
  // A restore uses up the saved state.
  EXPECT_FALSE(frame.savedDirectory || frame.savedEnvironment || frame.savedAliases);
  // ENDLOCAL's change does not become the target of "CD -".
  EXPECT_EQ(PreviousDirectory(), "C:\\Other");
}

}  // namespace
}  // namespace kesh
