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

// The one-pass answer a program search takes for a directory ("no entry
// begins with the name") must agree with looking each candidate up.
TEST_F(DirCacheTest, NoEntryWithThePrefixMeansNoCandidateIsThere) {
  const char* candidates[] = {"", ".com", ".exe", ".btm", ".cmd", ".BTM", "x"};
  const ListingScope scope;
  ASSERT_TRUE(FindCaseVariant(dir_, "abc").directoryExists);  // the listing held, checked in this scope
  for (const char* prefix : {"abc", "ABC", "aB", "other", "OTHER.B", "abcd", "oth.", "zzz"}) {
    bool anyCandidate = false;
    for (const char* ending : candidates)
      anyCandidate = anyCandidate || LookUpInScope(dir_, std::string(prefix) + ending)->name.has_value();
    const std::optional<bool> any = AnyEntryStartsWith(dir_, prefix);
    ASSERT_TRUE(any.has_value()) << prefix;
    if (!*any) {
      EXPECT_FALSE(anyCandidate) << prefix;
    }
    EXPECT_EQ(*any, std::string_view(prefix) != "abcd" && std::string_view(prefix) != "oth." &&
                        std::string_view(prefix) != "zzz")
        << prefix;
  }
}

TEST_F(DirCacheTest, ThePrefixAnswerNeedsAListingCheckedOnDisk) {
  EXPECT_FALSE(AnyEntryStartsWith(dir_, "abc").has_value());  // outside a scope
  {
    const ListingScope scope;
    EXPECT_FALSE(AnyEntryStartsWith(dir_, "abc").has_value());  // no listing held
    FindCaseVariant(dir_, "abc");
    EXPECT_EQ(AnyEntryStartsWith(dir_, "kstart"), false);
  }
  Touch("Names/KSTART.BTM");  // a change: the held listing answers no more
  const ListingScope scope;
  EXPECT_NE(AnyEntryStartsWith(dir_, "kstart"), std::optional<bool>(false));
}

}  // namespace
}  // namespace kesh::os
