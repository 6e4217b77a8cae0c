/*
 * Exercises the description files that hold one line of name and text per entry of a directory.
 * Tests put exact bytes on disk with Touch, run ReadDescriptions or UpdateDescriptions, and
 * compare the bytes that Read returns, so line ends and foreign data count too. The string handed
 * to UpdateDescriptions changes its role with the flags: it receives the text on a plain read,
 * holds the new text with kDescReplace, and otherwise names the target that takes over the
 * source's description.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "../os/os_fixture.h"
#include "config/options.h"
#include "filecmds/descriptions.h"
#include "os/directory.h"

namespace kesh {
namespace {

class DescriptionsTest : public os::DriveFixture {
 protected:
  void SetUp() override {
    os::DriveFixture::SetUp();
    Options().Descriptions = 1;
    SetDescriptionFileName("DESCRIPT.ION");
    for (const char* name : {"a.txt", "b.txt", "long name.txt", "Dir/c.txt"}) Touch(name, "x");
  }
  // The setting and the file name are process-wide, so they are reset here as well as in SetUp;
  // otherwise a test that changes them would affect tests of other fixtures.
  void TearDown() override {
    Options().Descriptions = 1;
    SetDescriptionFileName("DESCRIPT.ION");
    os::DriveFixture::TearDown();
  }
  // The text is taken by value because UpdateDescriptions needs a string it can change. The file
  // commands' calls further down leave out kDescAlways and so follow the Descriptions setting.
  static int Set(std::string_view entry, std::string text) {
    return UpdateDescriptions(entry, text, kDescRead | kDescWrite | kDescReplace | kDescAlways);
  }
  // The text starts out empty and the return code is ignored, so an empty answer does not tell a
  // missing description from a failed read.
  static std::string Get(std::string_view entry) {
    std::string text;
    UpdateDescriptions(entry, text, kDescRead | kDescAlways);
    return text;
  }
  bool Exists(const std::string& rel) { return std::filesystem::exists(root_ + "/" + rel); }
  // No temporary of a rewrite is left in the tree.
  bool NoTemporaries() {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
      if (e.path().filename().string().starts_with(".~kesh.")) return false;
    return true;
  }
};

TEST_F(DescriptionsTest, ReadsTheFormatOfOtherPrograms) {
  // The literals are split after \x04 and \x1a because the "f" and "c" that follow are hex digits
  // and would become part of the escape. The data mixes the three kinds of line end; \x04 starts
  // data foreign to the shell, and \x1a ends the file early.
  Touch("DESCRIPT.ION",
        "a.txt  \tFirst one\x04"
        "foreign\r\n"
        "\"long name.txt\" Spaced out\r"
        "nodescription\n"
        "A.TXT shadowed by the first line\n"
        "b.txt Before the end\x1a"
        "c.txt after the end\r\n");
  std::vector<Description> list;
  ASSERT_EQ(ReadDescriptions("C:\\", list), 0);
  // The fourth entry is the second line for a.txt: reading keeps duplicates, and FindDescription,
  // which ignores case, returns the first. The line without a text is left out, as is what follows
  // \x1a.
  ASSERT_EQ(list.size(), 3u + 1u);
  EXPECT_EQ(FindDescription(list, "A.Txt")->text, "First one");
  EXPECT_EQ(FindDescription(list, "long name.txt")->text, "Spaced out");
  EXPECT_EQ(FindDescription(list, "b.txt")->text, "Before the end");
  EXPECT_EQ(FindDescription(list, "nodescription"), nullptr);
  EXPECT_EQ(FindDescription(list, "c.txt"), nullptr);
  EXPECT_EQ(Get("C:\\a.txt"), "First one");
  // A directory without the file has no descriptions and no error.
  EXPECT_EQ(ReadDescriptions("C:\\Dir", list), 0);
  // The list still held the four entries from above, so reading also has to empty it.
  EXPECT_TRUE(list.empty());
}

TEST_F(DescriptionsTest, SettingReplacesTheLineKeepsForeignDataAndHidesANewFile) {
  ASSERT_EQ(Set("C:\\a.txt", "Budget figures"), 0);
  os::DirectoryEntry entry;
  ASSERT_EQ(os::ReadEntry("C:\\DESCRIPT.ION", entry), 0);
  // A description file that the shell creates itself is hidden and has the archive attribute set.
  EXPECT_EQ(entry.attributes & (os::kAttrHidden | os::kAttrArchive), os::kAttrHidden | os::kAttrArchive);
  Touch("DESCRIPT.ION",
        "a.txt old text\x04"
        "foreign data\r\nb.txt keep me\n");
  ASSERT_EQ(Set("C:\\A.TXT", "new text"), 0);
  ASSERT_EQ(Set("C:\\long name.txt", "with blanks"), 0);
  // The changed line moves to the end with the name as given in the call, "A.TXT", and keeps its
  // foreign data. The untouched line keeps its bare "\n", while a new line gets "\r\n", and quotes
  // if the name has blanks.
  EXPECT_EQ(Read("DESCRIPT.ION"),
            "b.txt keep me\n"
            "A.TXT new text\x04"
            "foreign data\r\n"
            "\"long name.txt\" with blanks\r\n");
  EXPECT_EQ(Get("C:\\long name.txt"), "with blanks");
  // Erasing removes the line, and the last line takes the file with it.
  ASSERT_EQ(Set("C:\\b.txt", ""), 0);
  ASSERT_EQ(Set("C:\\long name.txt", ""), 0);
  EXPECT_EQ(Read("DESCRIPT.ION"),
            "A.TXT new text\x04"
            "foreign data\r\n");
  Touch("DESCRIPT.ION", "a.txt only\r\n");
  ASSERT_EQ(Set("C:\\a.txt", ""), 0);
  EXPECT_FALSE(Exists("DESCRIPT.ION"));
  EXPECT_TRUE(NoTemporaries());
}

TEST_F(DescriptionsTest, CopyUpkeepFollowsTheSettingAndTheSource) {
  Touch("DESCRIPT.ION", "a.txt Travels along\r\n");
  Touch("Dir/DESCRIPT.ION", "c.txt stays\r\nx.txt stale line\r\n");
  // Without kDescReplace this is the path that receives the description of a.txt. It replaces the
  // stale line that x.txt already had, and the path is assigned anew before later calls because
  // the string may be changed.
  std::string target = "C:\\Dir\\x.txt";
  ASSERT_EQ(UpdateDescriptions("C:\\a.txt", target, kDescRead | kDescWrite), 0);
  EXPECT_EQ(Read("Dir/DESCRIPT.ION"), "c.txt stays\r\nx.txt Travels along\r\n");
  // A source without a description leaves the target's file alone.
  target = "C:\\Dir\\c.txt";
  ASSERT_EQ(UpdateDescriptions("C:\\b.txt", target, kDescRead | kDescWrite), 0);
  EXPECT_EQ(Read("Dir/DESCRIPT.ION"), "c.txt stays\r\nx.txt Travels along\r\n");
  // Descriptions=No: the file commands leave description files alone.
  Options().Descriptions = 0;
  target = "C:\\Dir\\y.txt";
  ASSERT_EQ(UpdateDescriptions("C:\\a.txt", target, kDescRead | kDescWrite), 0);
  EXPECT_EQ(Read("Dir/DESCRIPT.ION"), "c.txt stays\r\nx.txt Travels along\r\n");
  // The name setting is the file every operation uses.
  Options().Descriptions = 1;
  SetDescriptionFileName("FILES.BBS");
  ASSERT_EQ(Set("C:\\a.txt", "elsewhere"), 0);
  EXPECT_EQ(Read("FILES.BBS"), "a.txt elsewhere\r\n");
  EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt Travels along\r\n");
}

TEST_F(DescriptionsTest, PurgeDropsOnlyLinesOfMissingEntries) {
  Touch("DESCRIPT.ION", "a.txt here\nGONE.TXT gone\r\n\"long name.txt\" here too\r\nB.TXT case differs\n");
  // A purge alone has no source entry, so this path just says which directory to clean. B.TXT
  // stays because b.txt exists and case does not count.
  std::string any = "C:\\a.txt";
  ASSERT_EQ(UpdateDescriptions("", any, kDescPurge), 0);
  EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt here\n\"long name.txt\" here too\r\nB.TXT case differs\n");
  // A renamed directory's call: its old line goes, the new name takes the text.
  Touch("DESCRIPT.ION", "a.txt here\nold dir moved\r\n");
  // The directory has to exist before the call, or the purge would find nothing behind its new
  // line. The text "dir moved" must be read from the line of "old" before that line is dropped.
  std::filesystem::create_directory(root_ + "/new");
  std::string renamed = "C:\\new";
  ASSERT_EQ(UpdateDescriptions("C:\\old", renamed, kDescRead | kDescWrite | kDescPurge), 0);
  EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt here\nnew dir moved\r\n");
}

TEST_F(DescriptionsTest, ReadOnlyFileIsNotRewritten) {
  Touch("DESCRIPT.ION", "a.txt kept\r\n");
  ASSERT_EQ(os::WriteAttributes("C:\\DESCRIPT.ION", os::kAttrReadOnly), 0);
  // A rewrite by way of a temporary file could get past the read-only state of the old one, so the
  // refusal is checked through both the code and the unchanged bytes.
  EXPECT_EQ(Set("C:\\a.txt", "changed"), 5);
  EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt kept\r\n");
}

TEST_F(DescriptionsTest, RewritesKeepOtherExtendedAttributes) {
  Touch("DESCRIPT.ION", "a.txt kept\r\n");
  const std::string host = root_ + "/DESCRIPT.ION";
  // Not every file system takes user attributes, and there the test is skipped rather than failed.
  if (::setxattr(host.c_str(), "user.other", "v", 1, 0) != 0) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(os::WriteAttributes("C:\\DESCRIPT.ION", os::kAttrHidden | os::kAttrArchive), 0);
  ASSERT_EQ(Set("C:\\b.txt", "added"), 0);
  char value[8] = {};
  // getxattr returns the size of the value, here the single byte "v". A rewrite that makes a new
  // file has to carry this over along with the shell's own attributes.
  EXPECT_EQ(::getxattr(host.c_str(), "user.other", value, sizeof value), 1);
  os::DirectoryEntry entry;
  ASSERT_EQ(os::ReadEntry("C:\\DESCRIPT.ION", entry), 0);
  EXPECT_TRUE(entry.attributes & os::kAttrHidden);
}

// Shells describing files of one directory at once lose no description.
TEST_F(DescriptionsTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 4, kEach = 50;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // A child must leave through _exit: returning would run the fixture's TearDown on the shared
    // tree and then the remaining tests a second time. Failed checks in a child would not reach
    // the parent, so the failures are counted and passed on as the exit status.
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kEach; ++i)
        failures += Set("C:\\f" + std::to_string(w) + "_" + std::to_string(i), "by writer " + std::to_string(w)) != 0;
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  // The file is read after the last child has ended, so the count below covers finished writes.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<Description> list;
  ASSERT_EQ(ReadDescriptions("C:\\", list), 0);
  std::set<std::string> names;
  for (const Description& d : list) names.insert(d.name);
  // Names are built from writer and number, so 4 * 50 gives 200 different ones. An update
  // overwritten by another process would make the set smaller, and duplicate lines cannot hide
  // that.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kWriters * kEach));
  EXPECT_TRUE(NoTemporaries());
}

}  // namespace
}  // namespace kesh
