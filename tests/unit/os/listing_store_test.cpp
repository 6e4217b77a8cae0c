// Listings of large directories kept between processes: used while the
// directory is unchanged, never trusted after it changes or when damaged.
#include "os_fixture.h"

#include <chrono>
#include <filesystem>

#include "os/dir_cache.h"
#include "os/listing_store.h"

namespace kesh::os {
namespace {

namespace fs = std::filesystem;

class ListingStoreTest : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    big_ = root_ + "/Big";
    fs::create_directories(big_);
    for (int i = 0; i < 700; ++i) Touch("Big/program-" + std::to_string(i));
    Touch("Big/Tool.BTM");
    Age();
    ::setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    ForgetCachedListings();
  }
  // Old enough that no change of the same clock tick can be missing from a listing.
  void Age() { fs::last_write_time(big_, fs::file_time_type::clock::now() - std::chrono::seconds(10)); }
  std::vector<fs::path> Stored() {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(root_ + "/cache/kesh/listings", error)) files.push_back(e.path());
    return files;
  }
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
  EXPECT_EQ(Lookup("late.txt"), std::nullopt);
  Touch("Big/Late.TXT");
  EXPECT_EQ(Lookup("late.txt"), "Late.TXT");
  fs::remove(big_ + "/Tool.BTM");
  EXPECT_EQ(Lookup("tool.btm"), std::nullopt);
}

TEST_F(ListingStoreTest, ADirectoryJustChangedIsNotStored) {
  Touch("Big/New");
  EXPECT_EQ(Lookup("NEW"), "New");
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ListingStoreTest, ADamagedOrForeignStoreIsIgnored) {
  EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM");
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  const auto size = fs::file_size(stored[0]);
  for (auto cut : {size / 2, size - 1, std::uintmax_t{40}, std::uintmax_t{0}}) {
    fs::resize_file(stored[0], cut);
    EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM") << "cut to " << cut;
    EXPECT_EQ(Lookup("PROGRAM-5"), "program-5") << "cut to " << cut;
    EXPECT_EQ(Lookup("tool.bat"), std::nullopt) << "cut to " << cut;
  }
  // Others may write to it: not trusted.
  EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM");
  fs::permissions(stored[0], fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(Lookup("tool.btm"), "Tool.BTM");
}

}  // namespace
}  // namespace kesh::os
