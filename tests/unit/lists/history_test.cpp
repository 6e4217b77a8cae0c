// The command history and the directory lists: what is stored, how the oldest
// entries make room, recall navigation with wrap-around, deletion.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lists/history.h"
#include "lists/lists.h"

namespace kesh {
namespace {

using Strings = std::vector<std::string>;

// A list over its own memory. The list member points into storage and at size, so a copied
// TestList would still work on the original's bytes; build each one in place. The storage is 65536
// bytes, while size holds the smaller limit that the tests fill up.
struct TestList {
  std::vector<char> storage;
  std::uint32_t size;
  StringList list;
  explicit TestList(std::size_t bytes, ListKind kind = ListKind::Plain)
      : storage(65536, '\0'), size(static_cast<std::uint32_t>(bytes)) {
    list = StringList{std::span<char>(storage), &size, kind, nullptr};
  }
  Strings Entries() const {
    Strings out;
    for (auto e : ListEntries(list)) out.emplace_back(e);
    return out;
  }
  void Add(std::string_view line, std::size_t histMin = 0) {
    // No line was recalled, so the check for a recalled line run unchanged can't suppress this
    // one.
    std::size_t recall = kNoEntry;
    AddToHistory(list, line, histMin, recall);
  }
};

TEST(AddToHistory, LeavesOutWhatIsNeverStored) {
  struct Case {
    const char* line;
    // The shortest length worth storing: "dir" has three characters, so it is left out at 4 and
    // kept at 3.
    std::size_t histMin;
    bool stored;
  } cases[] = {
      {"@echo x", 0, false}, {"   ", 0, false},   {"", 0, false},     {"  @dir", 0, false},
      {"dir", 4, false},     {"dir /w", 4, true}, {"  dir", 0, true}, {"dir", 3, true},
  };
  for (const Case& c : cases) {
    TestList t(1024);
    t.Add(c.line, c.histMin);
    EXPECT_EQ(t.Entries().size(), c.stored ? 1u : 0u) << c.line;
  }
  TestList t(1024);
  t.Add("  \tdir /w");
  EXPECT_EQ(t.Entries(), Strings{"dir /w"});  // leading blanks are not kept
}

TEST(AddToHistory, DropsTheOldestLinesOneByOne) {
  // Sixty lines need 10 * 7 + 50 * 8 = 470 bytes with their terminators, well over 256, so the
  // early ones must go.
  TestList t(256);
  for (int i = 0; i < 60; ++i) t.Add("line " + std::to_string(i));
  const Strings entries = t.Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back(), "line 59");
  // Everything still held is consecutive and the list stays within its size.
  const int first = std::stoi(entries.front().substr(5));
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i], "line " + std::to_string(first + int(i)));
  EXPECT_LT(ListEnd(t.list) + 1, 256u);
  t.Add("line 60");
  EXPECT_EQ(t.Entries().front(), "line " + std::to_string(first + 1));
}

TEST(AddToHistory, ALineThatCanNeverFitIsNotStoredAndTheLongestEmptiesTheList) {
  TestList t(256);
  t.Add("dir");
  t.Add("echo hello");
  // 254 characters, their terminator and the final empty entry make 256 bytes, which is refused
  // before anything is dropped. With 253 characters the sum is 255, which fits once every older
  // line is gone.
  t.Add(std::string(254, 'x'));
  EXPECT_EQ(t.Entries(), (Strings{"dir", "echo hello"}));
  t.Add(std::string(253, 'y'));
  EXPECT_EQ(t.Entries(), Strings{std::string(253, 'y')});
}

TEST(AddToHistory, ARecalledLineRunUnchangedIsNotStoredAgain) {
  TestList t(1024);
  t.Add("dir");
  // The recall position is the entry's offset plus one: "dir" starts at 0, hence 1. AddToHistory
  // must leave it unchanged, so that navigation goes on from the same entry.
  std::size_t recall = 1;  // "dir" recalled and run unchanged
  AddToHistory(t.list, "dir", 0, recall);
  EXPECT_EQ(t.Entries(), Strings{"dir"});
  EXPECT_EQ(recall, 1u);
  recall = kNoEntry;
  AddToHistory(t.list, "dir", 0, recall);  // duplicates are kept otherwise
  EXPECT_EQ(t.Entries(), (Strings{"dir", "dir"}));
}

TEST(HistoryNavigation, WrapsAroundBothWays) {
  TestList t(1024);
  EXPECT_EQ(PreviousEntry(t.list, kNoEntry), kNoEntry);
  EXPECT_EQ(NextEntry(t.list, kNoEntry), kNoEntry);
  for (const char* line : {"a", "bc", "def"}) t.Add(line);
  // Byte offsets of the entries, each followed by one terminator: "a" fills 0 and 1, "bc" fills 2
  // to 4, so "def" starts at 5.
  const std::size_t a = 0, bc = 2, def = 5;
  EXPECT_EQ(PreviousEntry(t.list, kNoEntry), def);
  EXPECT_EQ(PreviousEntry(t.list, def), bc);
  EXPECT_EQ(PreviousEntry(t.list, bc), a);
  EXPECT_EQ(PreviousEntry(t.list, a), def);      // from the first: the last
  EXPECT_EQ(PreviousEntry(t.list, bc + 1), bc);  // run unchanged: the entry itself
  EXPECT_EQ(NextEntry(t.list, kNoEntry), a);
  EXPECT_EQ(NextEntry(t.list, a), bc);
  EXPECT_EQ(NextEntry(t.list, bc + 1), def);    // the one after the entry run again
  EXPECT_EQ(NextEntry(t.list, def), a);         // from the last: the first
  EXPECT_EQ(PreviousEntry(t.list, 5000), def);  // a stale position stays inside
  EXPECT_EQ(NextEntry(t.list, 5000), a);
}

TEST(HistoryNavigation, PrefixMatchIgnoresTheCaseOfLettersAndDeletionClosesTheGap) {
  TestList t(1024);
  for (const char* line : {"DIR /w", "echo", "dir"}) t.Add(line);
  EXPECT_TRUE(EntryMatches(t.list, 0, "di"));
  EXPECT_FALSE(EntryMatches(t.list, 7, "di"));
  EXPECT_TRUE(EntryMatches(t.list, 7, ""));
  // "DIR /w" and its terminator fill bytes 0 to 6, so "echo" starts at 7 and 8 is its second
  // letter. After the deletion "dir" has moved up to 7.
  DeleteEntry(t.list, 8);  // any position inside the entry
  EXPECT_EQ(t.Entries(), (Strings{"DIR /w", "dir"}));
  EXPECT_EQ(EntryAt(t.list, 7), "dir");
}

TEST(AddToDirList, DirectoryHistoryHoldsEachDirectoryOnceAtItsLatestPlace) {
  TestList t(256, ListKind::Directories);
  for (const char* left : {"C:\\A", "C:\\B", "C:\\A"}) AddToDirList(t.list, left);
  EXPECT_EQ(t.Entries(), (Strings{"C:\\B", "C:\\A"}));
  // Directories are compared without regard to case, and the newest spelling replaces the old one.
  AddToDirList(t.list, "c:\\b");
  EXPECT_EQ(t.Entries(), (Strings{"C:\\A", "c:\\b"}));
}

TEST(AddToDirList, TheStackKeepsRepeatsAndDropsTheOldestWithinItsSize) {
  TestList t(256);
  // Each entry takes 8 bytes with its terminator, 320 for all forty, so the oldest are dropped on
  // the way.
  for (int i = 0; i < 40; ++i) AddToDirList(t.list, "C:\\DIR" + std::to_string(i % 3));
  const Strings entries = t.Entries();
  EXPECT_EQ(entries.back(), "C:\\DIR0");  // 39 % 3
  EXPECT_EQ(entries[entries.size() - 2], "C:\\DIR2");
  EXPECT_LT(ListEnd(t.list) + 1, 255u);
  AddToDirList(t.list, std::string(254, 'x'));  // length + 1 reaches the limit less one
  EXPECT_EQ(t.Entries(), entries);
  AddToDirList(t.list, std::string(253, 'x'));
  EXPECT_EQ(t.Entries(), Strings{std::string(253, 'x')});
}

TEST(AddToDirList, PushdStackIsTwoHundredFiftySixBytes) {
  StringList& stack = PushdStack();
  EXPECT_EQ(stack.Size(), 256u);
  // The stack is reached through a reference and outlives this test, so it is emptied before and
  // after use.
  ListClear(stack);
  AddToDirList(stack, "C:\\X");
  AddToDirList(stack, "C:\\X");
  EXPECT_EQ(ListEntries(stack).size(), 2u);
  ListClear(stack);
}

}  // namespace
}  // namespace kesh
