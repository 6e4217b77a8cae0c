// Unit tests run with their own namespace, home and pinned settings, so nothing
// they do can reach the user's lists, settings or clock.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  const std::string ns = "unit" + std::to_string(::getpid());
  ::setenv("KESH_NAMESPACE", ns.c_str(), 1);
  ::setenv("KESH_COUNTRY", "country=1;order=mdy;date=-;time=:;decimal=.;thousands=,;clock=12", 1);
  ::setenv("KESH_CLOCK", "private", 1);
  ::setenv("KESH_REBOOT", "record:/dev/null", 1);
  ::setenv("LC_ALL", "C", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
