/*
 * Runs FindFile over a small directory tree and checks which names come back and in what order,
 * then checks the helpers that split and join paths. The fixture builds the tree anew for each
 * test, and Find drives the search from first call to last.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "filecmds/files.h"

namespace kesh {
namespace {

class FindFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("KESH_UNIT_TMP");
    // The process number keeps test programs running at the same time out of each other's
    // directory.
    dir_ = std::filesystem::path(base ? base : "/tmp") / ("find-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "src");
    for (const char* name :
         {"apple.txt", "Cherry.txt", "date.txt", "main.c", "util.h", ".secret.txt", "src/lib.c", "src/lib.h"})
      std::ofstream(dir_ / name) << "x";
    // A directory whose name looks like a text file, so that "*.txt" shows whether directories are
    // admitted.
    std::filesystem::create_directories(dir_ / "box.txt");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::vector<std::string> Find(std::string spec, std::uint16_t flags = kFindQuiet) {
    spec = (dir_.string() + "/") + spec;
    std::vector<std::string> names;
    FindContext context;
    std::string found;
    // The first call starts the search and later calls continue it, so the same context must be
    // passed throughout.
    for (bool first = true; FindFile(first, spec, flags, context, &found); first = false)
      names.push_back(found.substr(dir_.string().size() + 1));
    return names;
  }

  std::filesystem::path dir_;
};

using Names = std::vector<std::string>;

TEST_F(FindFileTest, SetsIncludeListsAndDefaultExclusions) {
  EXPECT_EQ(Find("[a-c]*.txt"), (Names{"apple.txt", "Cherry.txt"}));
  EXPECT_EQ(Find("*.c;*.h"), (Names{"main.c", "util.h"}));
  EXPECT_EQ(Find("src/*.c;*.h"), (Names{"src/lib.c", "src/lib.h"}));
  // Hidden files and directories need their flags.
  EXPECT_EQ(Find("*.txt"), (Names{"apple.txt", "Cherry.txt", "date.txt"}));
  EXPECT_EQ(Find("*.txt", kFindQuiet | kFindHidden | kFindDirectories),
            (Names{".secret.txt", "apple.txt", "box.txt", "Cherry.txt", "date.txt"}));
}

TEST_F(FindFileTest, NameWithoutWildcardsGivesOneEntryInItsCaseOnDisk) {
  EXPECT_EQ(Find("main.c"), (Names{"main.c"}));
  EXPECT_EQ(Find("nothing.c"), Names{});
}

TEST_F(FindFileTest, LaterElementWithPathIsASyntaxError) {
  ::testing::internal::CaptureStderr();
  // The first element still delivers main.c; the error is reported even with kFindQuiet and names
  // the offending element.
  EXPECT_EQ(Find("*.c;src\\*.h"), (Names{"main.c"}));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("src\\*.h"), std::string::npos);
}

TEST_F(FindFileTest, AttributeSelection) {
  // The selection is stored in FileAttributes(), not in the context, and is reset at the end so
  // later searches do not inherit it.
  ParseAttributeSpec(":-d");
  EXPECT_EQ(Find("*.txt", kFindQuiet | 0x0417), (Names{".secret.txt", "apple.txt", "Cherry.txt", "date.txt"}));
  ParseAttributeSpec(":d");
  EXPECT_EQ(Find("*.txt", kFindQuiet | 0x0417), (Names{"box.txt"}));
  ParseAttributeSpec(":h-d");
  EXPECT_EQ(Find("*", kFindQuiet | 0x0417), (Names{".secret.txt"}));
  FileAttributes() = AttributeSelection{};
}

TEST(FilePaths, PartsOfNames) {
  EXPECT_EQ(PathPart("C:\\dir\\file.txt"), "C:\\dir\\");
  EXPECT_EQ(NamePart("C:\\dir\\file.txt"), "file.txt");
  // ".." names a directory, so the whole text counts as path.
  EXPECT_EQ(PathPart("a\\.."), "a\\..");
  EXPECT_EQ(ExtensionPart("archive.tar.gz"), ".gz");
  EXPECT_EQ(ExtensionPart("dir.d\\file"), "");
  EXPECT_EQ(AppendName("C:\\", "x"), "C:\\x");
  EXPECT_EQ(AppendName("C:\\a", "x"), "C:\\a\\x");
}

}  // namespace
}  // namespace kesh
