// Listings of large directories kept between processes: used while the
// directory is unchanged, never trusted after it changes or when damaged.
#include "os_fixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "os/dir_cache.h"
#include "os/listing_store.h"

namespace kesh::os {
namespace {

namespace fs = std::filesystem;

// Every test starts with the 701 files in place, the directory's write time ten seconds back, an
// empty cache directory of its own and nothing remembered in memory.
class ListingStoreTest : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    big_ = root_ + "/Big";
    fs::create_directories(big_);
    for (int i = 0; i < 700; ++i) Touch("Big/program-" + std::to_string(i));
    Touch("Big/Tool.BTM");
    // Comes after the last Touch, because creating a file sets the directory's write time to now
    // and would undo it.
    Age();
    ::setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    ForgetCachedListings();
  }
  // Old enough that no change of the same clock tick can be missing from a listing.
  void Age() { fs::last_write_time(big_, fs::file_time_type::clock::now() - std::chrono::seconds(10)); }
  // With an error code, a missing store directory gives an empty list instead of an exception.
  std::vector<fs::path> Stored() {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(root_ + "/cache/kesh/listings", error)) files.push_back(e.path());
    return files;
  }
  // Forgetting first means the answer has to come from the stored listing or the disk, not from
  // memory.
  std::optional<std::string> Lookup(std::string_view name) {
    ForgetCachedListings();  // as a new process would
    return FindCaseVariant(big_, name).name;
  }
  std::string big_;
};

TEST_F(ListingStoreTest, AnUnchangedDirectoryIsReadOnceForEveryProcess) {
  EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM");
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Lookup("TOOL.btm"), "Tool.BTM");
  EXPECT_EQ(Lookup("PROGRAM-699"), "program-699");
  EXPECT_EQ(Lookup("tool.bat"), std::nullopt);
}

TEST_F(ListingStoreTest, AChangedDirectoryIsReadAgain) {
  // Looks while the directory is still aged, so a listing without Late.TXT can be stored before
  // the file appears.
  EXPECT_EQ(Lookup("late.txt"), std::nullopt);
  Touch("Big/Late.TXT");
  EXPECT_EQ(Lookup("late.txt"), "Late.TXT");
  fs::remove(big_ + "/Tool.BTM");
  EXPECT_EQ(Lookup("tool.btm"), std::nullopt);
}

TEST_F(ListingStoreTest, ADirectoryJustChangedIsNotStored) {
  // Moves the write time from ten seconds ago to now, which is all that differs from the tests
  // that do find a stored file.
  Touch("Big/New");
  EXPECT_EQ(Lookup("NEW"), "New");
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ListingStoreTest, ADamagedOrForeignStoreIsIgnored) {
  EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM");
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  const auto size = fs::file_size(stored[0]);
  // resize_file also lengthens, padding with zeros, so size - 1 gives a damaged file even if the
  // half-size one was never rewritten. The path must outlive each lookup, or the next resize
  // throws.
  for (auto cut : {size / 2, size - 1, std::uintmax_t{40}, std::uintmax_t{0}}) {
    fs::resize_file(stored[0], cut);
    EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM") << "cut to " << cut;
    EXPECT_EQ(Lookup("PROGRAM-5"), "program-5") << "cut to " << cut;
    EXPECT_EQ(Lookup("tool.bat"), std::nullopt) << "cut to " << cut;
  }
  // Others may write to it: not trusted.
  EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM");
  // Adds two bits to the mode and leaves the contents alone: 0600 would become 0622.
  fs::permissions(stored[0], fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM");
}

TEST_F(ListingStoreTest, AStoreThatIsNotPrivatelyTheUsersIsNotUsed) {
  const std::string cache = root_ + "/cache", store = cache + "/kesh/listings", elsewhere = root_ + "/elsewhere";
  // The steps run later, one per round of the loop below, each on freshly emptied directories.
  std::vector<std::pair<std::string, std::function<void()>>> setups = {
      {"listings a link",
       [&] {
         fs::create_directories(cache + "/kesh");
         fs::create_directory_symlink(elsewhere, store);
       }},
      {"kesh a link",
       [&] {
         fs::create_directories(elsewhere + "/listings");
         fs::create_directory_symlink(elsewhere, cache + "/kesh");
       }},
      {"others may enter",
       [&] {
         fs::create_directories(store);
         // Replaces the mode, giving exactly 0750: the owner is right and only the group's access
         // is wrong.
         fs::permissions(store, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
       }},
  };
  if (::geteuid() == 0)  // only root can give a directory away
    setups.push_back({"another user's", [&] {
                        fs::create_directories(store);
                        // Mode 0700 leaves the owner as the only thing wrong.
                        fs::permissions(store, fs::perms::owner_all);
                        EXPECT_EQ(::chown(store.c_str(), 65534, 65534), 0);
                      }});
  for (const auto& [what, setup] : setups) {
    // remove_all deletes a link but not its target, so elsewhere needs its own call.
    fs::remove_all(cache);
    fs::remove_all(elsewhere);
    fs::create_directories(cache);
    fs::create_directories(elsewhere);
    setup();
    EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM") << what;
    // The second lookup would meet whatever the first had written.
    EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM") << what;
    std::size_t files = 0;
    // Covers both link targets; directories that a setup did not make count as empty.
    for (const auto& dir : {store, elsewhere, elsewhere + "/listings"}) {
      std::error_code error;
      for (const auto& e : fs::directory_iterator(dir, error)) files += e.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 0u) << what << ": no listing written where the store is not the user's alone";
  }
}

}  // namespace
}  // namespace kesh::os
