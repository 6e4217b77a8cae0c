// Unit tests run with their own namespace, home and pinned settings, so nothing
// they do can reach the user's lists, settings or clock.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

#include "config/options.h"
#include "namespace_objects.h"

int main(int argc, char** argv) {
  const std::string ns = "unit" + std::to_string(::getpid());
  ::setenv("KESH_NAMESPACE", ns.c_str(), 1);
  // A home of its own: settings and cached listings land there, not in the user's.
  std::error_code error;
  const std::filesystem::path home = std::filesystem::temp_directory_path(error) / ("kesh-" + ns);
  std::filesystem::create_directories(home, error);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  ::setenv("KESH_COUNTRY", "country=1;order=mdy;date=-;time=:;decimal=.;thousands=,;clock=12", 1);
  ::setenv("KESH_CLOCK", "private", 1);
  ::setenv("KESH_REBOOT", "record:/dev/null", 1);
  // The default drives (C: the root), whatever the caller's environment maps.
  ::setenv("KESH_DRIVES", "C=/", 1);
  ::setenv("LC_ALL", "C", 1);
  // Output checks compare the shell's CR LF bytes, before and after SetDefaults.
  ::setenv("KESH_LINEENDS", "CRLF", 1);
  kesh::Options().LineEnds = kesh::kLineEndsCrLf;
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  kesh::testing::RemoveNamespaceObjects(ns);
  std::filesystem::remove_all(home, error);
  return result;
}
