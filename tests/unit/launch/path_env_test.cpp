// PATH in the shell's form and in the host's form.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kesh::os
