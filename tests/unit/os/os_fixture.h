// A temporary directory tree mapped as drives C: (the tree) and E: (its
// "Dir" subdirectory), the working directory inside it while a test runs.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "os/paths.h"

namespace kesh::os {

// The working directory, KESH_DRIVES and the drive table belong to the whole process, so TearDown
// puts back what SetUp changed. A derived SetUp calls this one first, since root_ is empty until
// then.
class DriveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kesh-os-XXXXXX";
    // Resolves links in the path, so root_ compares equal to what current_path reports.
    root_ = std::filesystem::canonical(::mkdtemp(pattern)).string();
    saved_ = std::filesystem::current_path().string();
    std::filesystem::create_directories(root_ + "/Dir/Sub");
    Touch("Dir/Sub/File.TXT", "contents");
    const char* old = std::getenv("KESH_DRIVES");
    savedDrives_ = old ? old : "";
    // Tells an unset variable from an empty one.
    hadDrives_ = old != nullptr;
    ::setenv("KESH_DRIVES", ("C=" + root_ + ";E=" + root_ + "/Dir").c_str(), 1);
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    LoadDriveTable();
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(saved_.c_str()), 0);
    if (hadDrives_)
      ::setenv("KESH_DRIVES", savedDrives_.c_str(), 1);
    else
      ::unsetenv("KESH_DRIVES");
    // Must follow the restored variable, which it reads.
    LoadDriveTable();
    // Lets remove_all work even if a test took away access to the root.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(root_);
  }
  void Touch(const std::string& rel, const std::string& text = "") { std::ofstream(root_ + "/" + rel) << text; }
  std::string Read(const std::string& rel) {
    std::ifstream in(root_ + "/" + rel);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_, saved_, savedDrives_;
  bool hadDrives_ = false;
};

}  // namespace kesh::os
