// PATH in the shell's form and in the host's form.
#include <gtest/gtest.h>

#include <cstdlib>

#include "os/os_fixture.h"
#include "os/path_env.h"

namespace kesh::os {
namespace {

TEST(PathEnv, BothWays) {
  // Unit tests run with the default drives: C: is the host root.
  EXPECT_TRUE(IsHostPathList("/usr/bin:/bin"));
  EXPECT_FALSE(IsHostPathList("C:\\usr\\bin;C:\\bin"));
  EXPECT_FALSE(IsHostPathList("C:\\bin"));
  EXPECT_EQ(PathListToShell("/usr/bin:/bin::."), "C:\\usr\\bin;C:\\bin;.;.");
  EXPECT_EQ(PathListToShell("/usr/bin:tools/bin"), "C:\\usr\\bin;tools\\bin");
  EXPECT_EQ(PathListToHost("C:\\usr\\bin;C:\\bin;."), "/usr/bin:/bin:.");
  EXPECT_EQ(PathListToHost(PathListToShell("/usr/local/bin:/usr/bin")), "/usr/local/bin:/usr/bin");
  // "," and "=" separate as ";" does, for the shell's search and for children alike.
  EXPECT_EQ(PathListToHost("C:\\usr\\bin,C:\\bin=C:\\sbin"), "/usr/bin:/bin:/sbin");
}

using PathEnvDrives = DriveFixture;

// Conversions are kept between calls: two spellings of one PATH (a shell's own
// and the one a forked copy rebuilds) are both answered, and nothing worked
// out from an earlier drive table is given once the drives are mapped again.
TEST_F(PathEnvDrives, KnownAnswersFollowTheDriveTable) {
  const std::string sub = root_ + "/Dir/Sub";
  EXPECT_EQ(PathListToShell(sub), "E:\\Sub");
  EXPECT_EQ(PathListToHost("E:\\Sub"), sub);
  EXPECT_EQ(PathListToHost("C:\\Dir\\Sub"), sub);
  EXPECT_EQ(PathListToHost("E:\\Sub"), sub);

  ::setenv("KESH_DRIVES", ("C=" + root_ + ";E=" + sub).c_str(), 1);
  LoadDriveTable();
  EXPECT_EQ(PathListToShell(sub), "E:\\");
  EXPECT_EQ(PathListToHost("E:\\Sub"), sub + "/Sub");
  EXPECT_EQ(PathListToHost("C:\\Dir\\Sub"), sub);
}

}  // namespace
}  // namespace kesh::os
