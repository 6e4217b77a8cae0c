/*
 * Exercises how directory listings are built and ordered: comparing names, sorting entries by a
 * string of key letters, parsing sort keys and description filters, and reading a real directory
 * tree. The order that SortEntries gives is held against CompareEntries, first pair by pair and
 * then against a stable sort. The reading tests create files under root_, address them through
 * drive C: and flatten the listing into strings of name and description. SortKeys() and
 * DescriptionFilter() hand out state that outlives a call, so tests that set them clear them
 * again.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "filecmds/directory_reader.h"
#include "os/os_fixture.h"

namespace kesh {
namespace {

// Reduces a comparison result to -1, 0 or 1, so the tables can state a sign and negate it for
// swapped arguments, whatever the size of the difference.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(NaturalCompare, NumbersByValueCaseIgnored) {
  struct Case {
    const char* a;
    const char* b;
    // Expected signs with the last argument false and true. For "file2" and "file10" the natural
    // order compares 2 with 10 and gives -1, while the plain order compares the characters "2" and
    // "1" and gives 1.
    int natural;
    int plain;
  };
  const Case cases[] = {
      {"file2", "file10", -1, 1},
      {"File1", "file1", 0, 0},
      {"file1", "FILE2", -1, -1},
      {"a007", "a7", 0, -1},
      {"10abc", "9abc", 1, -1},
      {"abc", "abc", 0, 0},
      {"abc", "abcd", -1, -1},
      {"x1y2", "x1y10", -1, 1},
      // Runs longer than any machine number still compare by value.
      {"img20231201120000", "img20231201115959", 1, 1},
      {"n99999999999999999999", "n100000000000000000000", -1, 1},
      {"", "a", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(NaturalCompare(c.a, c.b, false)), c.natural) << c.a << " vs " << c.b;
    // Swapped arguments must give the opposite sign, and 0 must stay 0; a sort built on a
    // comparison without this symmetry has no defined order.
    EXPECT_EQ(Sign(NaturalCompare(c.b, c.a, false)), -c.natural) << c.b << " vs " << c.a;
    EXPECT_EQ(Sign(NaturalCompare(c.a, c.b, true)), c.plain) << c.a << " vs " << c.b << " (plain)";
  }
}

// The date is a bare number here, since the sort tests need nothing but its order. Attributes are
// touched for directories alone; the other fields keep what DirEntry gives them.
DirEntry Entry(std::string name, std::uint64_t size = 0, std::uint16_t date = 0, bool dir = false) {
  DirEntry e;
  e.name = std::move(name);
  e.size = size;
  e.date = date;
  if (dir) e.attributes = os::kAttrDirectory;
  return e;
}

// Takes the entries by value, so each call sorts its own copy and the caller's list keeps its
// order for the next set of keys.
std::vector<std::string> Sorted(std::vector<DirEntry> entries, std::string_view keys, bool longNames = true) {
  SortEntries(entries, keys, longNames);
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  return names;
}

using Names = std::vector<std::string>;

TEST(SortEntries, KeysReverseFormsAndDefault) {
  const std::vector<DirEntry> files = {Entry("file10", 30, 3),   Entry("file2", 10, 1), Entry("file1", 20, 2),
                                       Entry("sub", 0, 9, true), Entry("b.txt", 5, 2),  Entry("a.c", 40, 5)};
  EXPECT_EQ(Sorted(files, ""), (Names{"sub", "a.c", "b.txt", "file1", "file2", "file10"}));
  EXPECT_EQ(Sorted(files, "n"), (Names{"a.c", "b.txt", "file1", "file2", "file10", "sub"}));
  // "a" compares digits as characters, so file10 comes before file2. With "n" given, directories
  // are no longer put first and sub takes its place by name.
  EXPECT_EQ(Sorted(files, "an"), (Names{"a.c", "b.txt", "file1", "file10", "file2", "sub"}));
  EXPECT_EQ(Sorted(files, "gn"), (Names{"sub", "a.c", "b.txt", "file1", "file2", "file10"}));
  EXPECT_EQ(Sorted(files, "-s"), (Names{"a.c", "file10", "file1", "file2", "b.txt", "sub"}));
  EXPECT_EQ(Sorted(files, "s"), (Names{"sub", "b.txt", "file2", "file1", "file10", "a.c"}));
  EXPECT_EQ(Sorted(files, "d"), (Names{"file2", "b.txt", "file1", "file10", "a.c", "sub"}));
  // The minus turns round the date key alone: b.txt and file1 share date 2 and still stand in
  // ascending name order.
  EXPECT_EQ(Sorted(files, "-d"), (Names{"sub", "a.c", "file10", "b.txt", "file1", "file2"}));
  // Entries without extension sort first; ties fall back to directories first, then names.
  EXPECT_EQ(Sorted(files, "e"), (Names{"sub", "file1", "file2", "file10", "a.c", "b.txt"}));
  // "r" gives the exact reverse of the default order, so even the directory moves from first to
  // last.
  EXPECT_EQ(Sorted(files, "r"), (Names{"file10", "file2", "file1", "b.txt", "a.c", "sub"}));
  // "u" leaves the entries in the order in which they were given.
  EXPECT_EQ(Sorted(files, "u"), (Names{"file10", "file2", "file1", "sub", "b.txt", "a.c"}));
}

TEST(SortEntries, ExtensionsAndTwelveHourTimes) {
  // Short names take the extension from the first dot, long names from the last.
  EXPECT_EQ(Sorted({Entry("a.z.b"), Entry("b.y")}, "e", false), (Names{"b.y", "a.z.b"}));
  // With long names the extensions are "b" and "y", so a.z.b leads. With short names they are
  // "z.b" and "y", which turns the order round.
  EXPECT_EQ(Sorted({Entry("a.z.b"), Entry("b.y")}, "e", true), (Names{"a.z.b", "b.y"}));
  // Leading dots belong to the name and do not start an extension.
  EXPECT_EQ(SortExtension("..profile", true), "");
  DirEntry morning = Entry("morning", 0, 5), noon = Entry("noon", 0, 5), night = Entry("night", 0, 5);
  morning.time = 12 << 11;  // 12:00a is midnight
  morning.timeMarker = 'a';
  noon.time = 12 << 11;
  noon.timeMarker = 'p';
  // The hour sits above bit 11, and 11 << 11 is less than 12 << 11, so raw values would put night
  // first. The marker has to be applied before comparing: 12a counts as hour 0, 12p as 12 and 11p
  // as 23.
  night.time = 11 << 11;
  night.timeMarker = 'p';
  EXPECT_EQ(Sorted({night, noon, morning}, "d"), (Names{"morning", "noon", "night"}));
}

// The sort works on precomputed keys; its order must be the comparison's own,
// for names that exercise digit runs, leading zeros, case and bytes on either
// side of the digits.
TEST(SortEntries, PrecomputedKeysAgreeWithCompareEntries) {
  const char* names[] = {"a7",
                         "a007",
                         "A07",
                         "a!",
                         "a:",
                         "a",
                         "a0",
                         "a00",
                         "a10b",
                         "a9z",
                         "a10",
                         "x1.9",
                         "x1.10",
                         "X01.9",
                         "b.TXT",
                         "b.txt",
                         "b.c10",
                         "b.c9",
                         "\xC3\xA9t\xC3\xA9",
                         "0",
                         "00",
                         "1",
                         "9.9",
                         "10",
                         "_x",
                         "~x",
                         "x~1",
                         "x~10",
                         "1a2b3",
                         "1a2b03"};
  std::vector<DirEntry> entries;
  for (const char* n : names) entries.push_back(Entry(n));
  // Directories that share names with files, such as a7, show whether grouping and name order are
  // combined as CompareEntries does it.
  for (const char* n : {"a7", "A07", "sub10", "sub9.d"}) entries.push_back(Entry(n, 0, 0, true));
  // Runs of digits longer than one length byte holds.
  for (std::string n : {"r" + std::string(300, '1'), "r" + std::string(299, '9'), "r" + std::string(255, '5') + "x",
                        "r" + std::string(254, '5') + "x"})
    entries.push_back(Entry(n));
  for (std::string_view keys : {"", "n", "an", "e", "ae", "-n", "en", "na", "-e-n", "gr", "enr", "ager", "s"}) {
    std::vector<DirEntry> sorted = entries;
    SortEntries(sorted, keys, true);
    // Checking neighbours is enough for an ordering that is transitive. Zero is allowed because
    // names such as a7 and a007 compare equal without the "a" key.
    for (std::size_t i = 1; i < sorted.size(); ++i)
      EXPECT_LE(CompareEntries(sorted[i - 1], sorted[i], keys, true), 0)
          << "keys \"" << keys << "\": " << sorted[i - 1].name << " before " << sorted[i].name;
  }
}

// Names alike in their first bytes (the sort skips what all keys share) and
// equal names from an include list: the order is that of a stable sort by
// CompareEntries, equal entries in the order they came.
TEST(SortEntries, SharedPrefixesAndEqualNamesSortAsCompareEntries) {
  std::vector<DirEntry> entries;
  // The size serves as a serial number. IMG_0001.jpg occurs three times, with sizes 1, 7 and 11,
  // and must come out in that sequence; none of the key strings below sorts by size.
  std::uint64_t size = 0;
  for (const char* n : {"IMG_0001.jpg", "IMG_0010.jpg", "IMG_0002.jpg", "img_0002.JPG", "IMG_1.jpg", "IMG_00001.jpg",
                        "IMG_0001.jpg", "IMG_12345678901.jpg", "IMG_12345678902.jpg", "IMG_12345678901.jpe",
                        "IMG_0001.jpg", "IMG_0001", "IMG_", "IMG", "IMG_0001a.jpg", "IMG_0001A.jpg"})
    entries.push_back(Entry(n, ++size));
  // Enough names for the sort to work in parts on several threads.
  std::vector<DirEntry> many;
  for (std::uint64_t i = 0; i < 40000; ++i) {
    // 7919 has no common factor with 40000, so n takes each value from 0 to 39999 once, in
    // scattered order. Halving n makes near twins: 6 gives IMG_003.jpg and 7 gives img_0003.jpg,
    // which are equal in natural order, so their sequence rests on stability alone.
    const std::uint64_t n = i * 7919 % 40000;
    many.push_back(Entry((n % 3 == 0 ? "IMG_" : "img_") + std::string(n % 4, '0') + std::to_string(n / 2) +
                             (n % 5 == 0 ? ".JPG" : ".jpg"),
                         i, 0, n % 11 == 0));
  }
  // The first twelve names all share "IMG_" when case is ignored; the full list adds "IMG", which
  // shortens the common prefix to three characters.
  for (const std::vector<DirEntry>& set : {entries, std::vector<DirEntry>(entries.begin(), entries.begin() + 12), many})
    for (std::string_view keys : {"", "n", "-n", "r", "e", "-e", "gn", "an", "ae", "-gn", "e-n", "-an", "-n-e"}) {
      std::vector<DirEntry> fast = set, reference = set;
      SortEntries(fast, keys, true);
      // The reference uses "less than zero" because stable_sort needs a strict ordering: equal
      // entries must not count as smaller in either direction.
      std::stable_sort(reference.begin(), reference.end(),
                       [keys](const DirEntry& a, const DirEntry& b) { return CompareEntries(a, b, keys, true) < 0; });
      std::vector<std::pair<std::string, std::uint64_t>> got, want;
      for (const DirEntry& e : fast) got.emplace_back(e.name, e.size);
      for (const DirEntry& e : reference) want.emplace_back(e.name, e.size);
      EXPECT_EQ(got, want) << "keys \"" << keys << "\", " << set.size() << " names";
    }
}

TEST(ParseSortKeys, StopsAtOtherLettersAndLowerCases) {
  // The colon is consumed but not stored, and X ends the scan: four characters used, "-dn" kept.
  EXPECT_EQ(ParseSortKeys(":-DnX"), 4u);
  EXPECT_EQ(SortKeys(), "-dn");
  // Valid letters are consumed up to kMaxSortKeys at most.
  EXPECT_EQ(ParseSortKeys("gggggggggggggggggg"), kMaxSortKeys);
  SortKeys().clear();
}

TEST(ParseDescriptionFilter, QuotedTextOrTheWholeRestCutToTheLimit) {
  struct Case {
    const char* text;
    // The limit cuts the stored filter, not the text consumed: "abcdef" with limit 4 stores "abcd"
    // but reports 6 used. Quotes count as used, so "two words" in quotes takes 11.
    std::size_t limit, used;
    const char* filter;
  };
  const Case cases[] = {
      {"*one*", 127, 5, "*one*"},
      {"\"two words\"/s", 127, 11, "two words"},
      {"\"never closed", 127, 13, "never closed"},
      {"\"\"", 127, 2, ""},
      {"abcdef", 4, 6, "abcd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDescriptionFilter(c.text, c.limit), c.used) << c.text;
    EXPECT_EQ(DescriptionFilter(), c.filter) << c.text;
  }
  DescriptionFilter().clear();
}

class ReadDirectoryTest : public os::DriveFixture {
 protected:
  // Runs one request and returns each entry as its name, with "=" and the description appended if
  // there is one. ReadDirectory must return 0 even when the listing is empty; the test of missing
  // files relies on that.
  std::vector<std::string> Read(DirectoryRequest r) {
    DirectoryListing listing;
    EXPECT_EQ(ReadDirectory(r, listing), 0);
    names_.clear();
    for (const DirEntry& e : listing.entries)
      names_.push_back(e.name + (e.description.empty() ? "" : "=" + e.description));
    longest_ = listing.longestName;
    return names_;
  }
  DirectoryRequest Request(std::string spec) {
    DirectoryRequest r;
    r.spec = "C:\\" + spec;
    // Starts with directories, hidden and system entries all admitted; tests narrow the flags to
    // see entries drop out.
    r.flags = kFindDirectories | kFindHidden | kFindSystem;
    r.longNames = true;
    return r;
  }
  std::vector<std::string> names_;
  std::size_t longest_ = 0;
};

TEST_F(ReadDirectoryTest, DescriptionsFilterAndLinks) {
  std::filesystem::create_directories(root_ + "/t/sub");
  Touch("t/Alpha.txt", "a");
  Touch("t/long name.txt", "b");
  Touch("t/.hidden", "");
  std::filesystem::create_directory_symlink(root_ + "/t/sub", root_ + "/t/link");
  std::filesystem::create_symlink(root_ + "/t/missing", root_ + "/t/dangling");
  // A plain name in another case than on disk, a quoted name with a blank, and a name without text
  // or file, which must add no entry.
  Touch("t/DESCRIPT.ION", "alpha.txt first one\n\"long name.txt\" with blanks\nnothing\n");
  DirectoryRequest r = Request("t\\*");
  r.hideDots = true;
  // The link to a directory sorts among the directories, the dangling one among the files.
  // hideDots does not remove .hidden.
  EXPECT_EQ(Read(r), (Names{"link", "sub", ".hidden", "Alpha.txt", "dangling", "DESCRIPT.ION", "long name.txt"}));
  r.mode = ReadMode::WithDescriptions;
  r.shortNames = true;
  // "first one" has nine characters and the room is eight, so seven are kept and the arrow mark
  // takes the last place.
  r.descriptionRoom = 8;
  DescriptionFilter() = "*one*";
  EXPECT_EQ(Read(r), (Names{"Alpha.txt=first o\xE2\x96\xBA"}));
  DescriptionFilter().clear();
  // Without kFindHidden the entry .hidden drops out, and a room of 0 leaves descriptions uncut.
  r.flags = kFindDirectories;
  r.lowerCase = true;
  r.descriptionRoom = 0;
  EXPECT_EQ(Read(r),
            (Names{"link", "sub", "alpha.txt=first one", "dangling", "descript.ion", "long name.txt=with blanks"}));
  EXPECT_EQ(longest_, 13u);
}

TEST_F(ReadDirectoryTest, NothingFoundIsReportedUnlessRecursing) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Read(Request("*.none")), Names{});
  DirectoryRequest inside = Request("*.none");
  inside.recursing = true;
  EXPECT_EQ(Read(inside), Names{});
  EXPECT_EQ(Read(Request("gone\\*")), Names{});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("*.none"), std::string::npos);
  // First and last occurrence coincide, so the message was written once: by the plain request and
  // not by the recursing one.
  EXPECT_EQ(err.find("*.none"), err.rfind("*.none")) << err;
  EXPECT_NE(err.find("gone"), std::string::npos) << err;
}

TEST_F(ReadDirectoryTest, WriteAndCreationStamps) {
  // Taken before the file is made, so that a run across midnight can match either the day before
  // or the day after.
  const std::time_t before = ::time(nullptr);
  Touch("old.txt", "x");
  const struct timespec times[2] = {{978350400, 0}, {978350400, 0}};  // 1 January 2001, 12:00 UTC
  // Sets the access and write times; the creation stamp read below must not follow them.
  ASSERT_EQ(::utimensat(AT_FDCWD, (root_ + "/old.txt").c_str(), times, 0), 0);
  DirectoryRequest r = Request("old.txt");
  DirectoryListing written, created;
  ASSERT_EQ(ReadDirectory(r, written), 0);
  r.stamp = 2;
  ASSERT_EQ(ReadDirectory(r, created), 0);
  ASSERT_EQ(written.entries.size(), 1u);
  ASSERT_EQ(created.entries.size(), 1u);
  EXPECT_EQ(written.entries[0].date, PackedDate(978350400));
  // The creation stamp is the birth time (or the change time): today, not 2001.
  const std::uint16_t made = created.entries[0].date;
  EXPECT_TRUE(made == PackedDate(before) || made == PackedDate(::time(nullptr))) << made;
}

}  // namespace
}  // namespace kesh
