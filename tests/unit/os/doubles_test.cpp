// The clock and reboot doubles: no test reaches the machine's clock or restarts it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "os/clock.h"

namespace kesh::os {
namespace {

TEST(ClockDouble, SetDateTimeMovesOnlyThisProcess) {
  ASSERT_STREQ(std::getenv("KESH_CLOCK"), "private");
  DateTime target;
  target.year = 2031;
  target.month = 7;
  target.day = 4;
  target.hour = 13;
  target.minute = 14;
  target.second = 15;
  ASSERT_EQ(SetDateTime(target), 0);
  const DateTime now = Now();
  EXPECT_EQ(now.year, 2031);
  EXPECT_EQ(now.month, 7);
  EXPECT_EQ(now.day, 4);
  EXPECT_EQ(now.hour, 13);
  EXPECT_EQ(now.minute, 14);
  EXPECT_EQ(now.weekday, 5);  // a Friday
}

TEST(RebootDouble, RecordsInsteadOfRestarting) {
  const std::string log = std::filesystem::temp_directory_path() / ("kesh-reboot-" + std::to_string(::getpid()));
  ::setenv("KESH_REBOOT", ("record:" + log).c_str(), 1);
  EXPECT_EQ(RebootSystem(false), 0);
  EXPECT_EQ(RebootSystem(true), 0);
  std::ifstream in(log);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "reboot\nshutdown\n");
  std::filesystem::remove(log);
  // An unknown setting is refused, never taken as "do it for real".
  ::setenv("KESH_REBOOT", "bogus", 1);
  EXPECT_NE(RebootSystem(false), 0);
  ::setenv("KESH_REBOOT", "record:/dev/null", 1);
}

}  // namespace
}  // namespace kesh::os
