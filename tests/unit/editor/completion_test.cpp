// File-name completion: F9, F8, F10, F7 and Tab, quoting, the rules of the
// first word (directories with a backslash, programs only) and the names it
// adds along PATH.
#include <filesystem>
#include <fstream>

#include "editor/keys.h"
#include "editor_fixture.h"
#include "filecmds/files.h"
#include "os/os_fixture.h"

namespace kesh {
namespace {

using namespace keys;

class CompletionTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    drives_.SetUpDrives();
    for (const char* dir : {"al dir", "Album", "bin"}) std::filesystem::create_directory(drives_.Path(dir));
    for (const char* file : {"alpha.txt", "alpine.exe", "alrun", "Al&co.txt"}) std::ofstream(drives_.Path(file)) << "x";
    std::ofstream(drives_.Path("bin/altool")) << "#!/bin/sh\n";
    std::filesystem::permissions(drives_.Path("alrun"), std::filesystem::perms::owner_all);
    std::filesystem::permissions(drives_.Path("bin/altool"), std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    drives_.TearDownDrives();
    EditorTest::TearDown();
  }
  struct Drives : os::DriveFixture {
    void TestBody() override {}
    void SetUpDrives() { SetUp(); }
    void TearDownDrives() { TearDown(); }
    std::string Path(const std::string& rel) { return root_ + "/" + rel; }
  } drives_;
};

TEST_F(CompletionTest, StepsThroughTheMatchesOfAnArgument) {
  struct Case {
    std::vector<int> keys;
    const char* line;
  };
  const Case cases[] = {
      {{kF9}, "type \"Al&co.txt\""},  // sorted by byte: capitals first; "&" needs quotes
      {{kF9, kF9}, "type Album"},
      {{kF9, kF9, kF9}, "type \"al dir\""},
      {{kF9, kF9, kF9, kF8}, "type Album"},
      {{kTab, kTab}, "type Album"},  // Tab is F9 through the default map
      {{kTab, kShiftTab}, "type \"Al&co.txt\""},
      {{kF10, kF10}, "type \"Al&co.txt\" Album"},
  };
  for (const Case& c : cases) {
    keys.Type("type al");
    for (int k : c.keys) keys.Key(k);
    keys.Key(kEnter);
    EXPECT_EQ(Edit(), c.line);
  }
}

TEST_F(CompletionTest, TheFirstWordOffersDirectoriesWithABackslashAndOnlyPrograms) {
  keys.Type("al").Key(kF9).Key(kF9).Key(kF9).Key(kF9).Key(kF9).Key(kEnter);
  // "Album\", "al dir\", "alpine.exe", "alrun", then the commands named al...: ALIAS.
  EXPECT_EQ(Edit(), "alias");
  keys.Type("al").Key(kF9).Key(kF9).Key(kEnter);
  EXPECT_EQ(Edit(), "\"al dir\\\"");
  keys.Type("Alb").Key(kF9).Key(kEnter);
  EXPECT_EQ(Edit(), "Album\\");
}

TEST_F(CompletionTest, ProgramsAlongPathAndAQuotedWord) {
  ASSERT_EQ(SetEnvVar("PATH", "C:\\bin"), 0);
  keys.Type("alt").Key(kF9).Key(kEnter);
  EXPECT_EQ(Edit(), "altool");
  keys.Type("dir \"al d").Key(kF9).Key(kEnter);
  EXPECT_EQ(Edit(), "dir \"al dir\"");
}

TEST_F(CompletionTest, ThreeDotsStandForTheParentsParent) {
  std::filesystem::create_directories(drives_.Path("tools/deep/er"));
  std::ofstream(drives_.Path("tools/notes.txt")) << "x";
  ASSERT_EQ(ChangeDirectory("C:\\tools\\deep\\er", true), 0);
  keys.Type("dir ...\\no").Key(kF9).Key(kEnter);
  EXPECT_EQ(Edit(), "dir C:\\tools\\notes.txt");
  ChangeDirectory("C:\\", true);
}

TEST_F(CompletionTest, NoMatchOrF8FirstBeeps) {
  keys.Type("dir zz").Key(kF9).Key(kF8).Key(kEnter);
  EXPECT_EQ(Edit(), "dir zz");
  EXPECT_EQ(screen.beeps, 2);
  keys.Type("dir al").Key(kF9).Key(kEnter);
  EXPECT_EQ(Edit(kEditPlainInput), "dir al");  // completion is for the command line
  EXPECT_EQ(screen.beeps, 3);
}

}  // namespace
}  // namespace kesh
