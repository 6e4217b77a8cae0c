// Names looked up without regard to case: the first lookup in a listing scans
// it, later ones use its index, and both give the same answer.
#include "os_fixture.h"

#include <filesystem>

#include "os/dir_cache.h"

namespace kesh::os {
namespace {

class DirCacheTest : public DriveFixture {
 protected:
  void SetUp() override {
    DriveFixture::SetUp();
    dir_ = root_ + "/Names";
    std::filesystem::create_directories(dir_);
    for (const char* name : {"abc", "Abc", "ABC", "other.btm"}) Touch(std::string("Names/") + name);
    ForgetCachedListings();
  }
  std::string dir_;
};

TEST_F(DirCacheTest, ScanAndIndexGiveTheSameAnswer) {
  const struct {
    const char* name;
    std::optional<std::string> found;
  } cases[] = {{"aBC", "ABC"}, {"OTHER.BTM", "other.btm"}, {"missing", std::nullopt}, {"ab", std::nullopt}};
  for (const auto& c : cases) {
    ForgetCachedListings();  // the first lookup of a fresh listing scans it
    EXPECT_EQ(FindCaseVariant(dir_, c.name).name, c.found) << c.name;
  }
  ForgetCachedListings();
  for (int pass = 0; pass < 3; ++pass)  // one listing: scanned once, then indexed
    for (const auto& c : cases) EXPECT_EQ(FindCaseVariant(dir_, c.name).name, c.found) << c.name << " pass " << pass;
}

}  // namespace
}  // namespace kesh::os
