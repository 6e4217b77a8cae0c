// The program search: extension order, executable-extension variables, the
// plain executable, the place of "." in PATH, dotted names.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/launch.h"
#include "lists/lists.h"
#include "os/paths.h"

namespace kesh {
namespace {

namespace fs = std::filesystem;

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kesh-search-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "cwd");
    saved_ = fs::current_path();
    fs::current_path(root_ / "cwd");
    os::LoadDriveTable();  // the shell's current directory follows
    savedPath_ = FindEnvVar("PATH").value_or("");
  }
  void TearDown() override {
    fs::current_path(saved_);
    os::LoadDriveTable();
    SetEnvVar("PATH", savedPath_);
    SetEnvVar(".TXT", "");
    fs::remove_all(root_);
  }
  std::string Make(const std::string& relative, bool executable = false) {
    const fs::path p = root_ / relative;
    std::ofstream(p) << "x\n";
    if (executable) fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add);
    return p.string();
  }
  // Host path of what the search found ("" for nothing), whatever drive form
  // the shell name has.
  static std::string Found(const std::string& name) {
    const std::string r = SearchProgram(name);
    return r.empty() ? "" : fs::absolute(os::HostPath(r)).lexically_normal().string();
  }
  std::string Cwd() const { return (root_ / "cwd").string(); }
  std::string Bin() const { return (root_ / "bin").string(); }

  fs::path root_, saved_;
  std::string savedPath_;
};

TEST_F(SearchTest, ExtensionsInOrderThenVariablesThenPlainExecutable) {
  SetEnvVar("PATH", Bin());
  SetEnvVar(".TXT", "cat");
  Make("bin/tool", true);
  Make("bin/tool.TXT");
  Make("bin/tool.bat");
  Make("bin/tool.cmd");
  Make("bin/tool.btm");
  Make("bin/tool.exe");
  Make("bin/tool.com");
  for (const char* next : {".com", ".exe", ".btm", ".cmd", ".bat", ".TXT", ""}) {
    const std::string expected = Bin() + "/tool" + next;
    EXPECT_EQ(Found("tool"), expected);
    fs::remove(expected);
  }
  EXPECT_EQ(Found("tool"), "");
}

TEST_F(SearchTest, PlainFileWithoutExecutePermissionIsNoProgram) {
  SetEnvVar("PATH", Bin());
  Make("bin/notes");
  EXPECT_EQ(Found("notes"), "");
  Make("bin/run", true);
  EXPECT_EQ(Found("run"), Bin() + "/run");
}

TEST_F(SearchTest, CurrentDirectoryFirstUnlessDotComesLaterInPath) {
  Make("cwd/prog.btm");
  Make("bin/prog.btm");
  SetEnvVar("PATH", Bin());
  EXPECT_EQ(Found("prog"), Cwd() + "/prog.btm");
  SetEnvVar("PATH", ".;" + Bin());
  EXPECT_EQ(Found("prog"), Cwd() + "/prog.btm");
  SetEnvVar("PATH", Bin() + ";.");
  EXPECT_EQ(Found("prog"), Bin() + "/prog.btm");
  fs::remove(root_ / "bin/prog.btm");
  EXPECT_EQ(Found("prog"), Cwd() + "/prog.btm");  // found where "." stands
}

TEST_F(SearchTest, DottedNameStillTriesExtensionsOffFat) {
  SetEnvVar("PATH", Bin());
  Make("bin/build-1.2.btm");
  EXPECT_EQ(Found("build-1.2"), Bin() + "/build-1.2.btm");
  Make("bin/build-1.2");
  EXPECT_EQ(Found("build-1.2"), Bin() + "/build-1.2");  // exists as named
}

TEST_F(SearchTest, NameWithDirectorySearchesOnlyThere) {
  Make("bin/only.btm");
  SetEnvVar("PATH", Bin());
  EXPECT_EQ(Found(Bin() + "/only"), Bin() + "/only.btm");
  EXPECT_EQ(Found((root_ / "cwd/only").string()), "");
}

TEST_F(SearchTest, PlaceInAnotherCaseAndFilesThatComeAndGo) {
  // PATH names the directory in another case; the search holds its listing
  // from one look to the next, which must still see every change.
  SetEnvVar("PATH", (root_ / "BIN").string());
  Make("bin/Tool", true);
  EXPECT_EQ(Found("tool"), Bin() + "/Tool");  // only in another case
  Make("bin/tool", true);
  EXPECT_EQ(Found("tool"), Bin() + "/tool");  // the exact name wins
  Make("bin/tool.btm");
  EXPECT_EQ(Found("tool"), Bin() + "/tool.btm");  // an extension comes first
  fs::remove(root_ / "bin/tool.btm");
  fs::remove(root_ / "bin/tool");
  EXPECT_EQ(Found("tool"), Bin() + "/Tool");
  fs::remove(root_ / "bin/Tool");
  EXPECT_EQ(Found("tool"), "");
}

}  // namespace
}  // namespace kesh
