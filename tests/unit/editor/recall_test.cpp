// History recall on the command line: prefix matching with wrap-around,
// running a recalled line unchanged, HistCopy, Ctrl+D, Ctrl+E, F3, Ctrl+K and
// Ctrl+Enter; keystroke aliases and the key map's contexts.
#include "editor/keys.h"
#include "editor_fixture.h"

namespace kesh {
namespace {

using namespace keys;
using Strings = std::vector<std::string>;

TEST_F(EditorTest, UpRecallsByPrefixAndWrapsAround) {
  History({"dir one", "echo x", "DIR two", "type y"});
  keys.Type("di").Key(kUp).Key(kEnter);
  EXPECT_EQ(Edit(), "DIR two");
  RecallPosition() = kNoEntry;
  keys.Type("di").Key(kUp).Key(kUp).Key(kUp).Key(kEnter);  // after the oldest match: the newest again
  EXPECT_EQ(Edit(), "DIR two");
  RecallPosition() = kNoEntry;
  keys.Key(kUp).Key(kUp).Key(kDown).Key(kEnter);
  EXPECT_EQ(Edit(), "type y");
  RecallPosition() = kNoEntry;
  keys.Type("zz").Key(kUp).Key(kEnter);
  EXPECT_EQ(Edit(), "zz");
  EXPECT_EQ(screen.beeps, 1);
}

TEST_F(EditorTest, ARecalledLineRunUnchangedIsNotStoredAndComesBackFirst) {
  History({"dir", "echo x"});
  keys.Key(kUp).Key(kUp).Key(kEnter);
  EXPECT_EQ(Edit(), "dir");
  AddToHistory(line);
  EXPECT_EQ(HistoryEntries(), (Strings{"dir", "echo x"}));
  keys.Key(kUp).Key(kEnter);  // the same entry again
  EXPECT_EQ(Edit(), "dir");
  AddToHistory(line);
  keys.Key(kDown).Key(kEnter);  // and the one after it
  EXPECT_EQ(Edit(), "echo x");
  AddToHistory(line);
  // A changed recalled line, and a typed one, are stored.
  keys.Key(kUp).Type("!").Key(kEnter);
  AddToHistory(Edit());
  keys.Type("echo x").Key(kEnter);
  AddToHistory(Edit());
  EXPECT_EQ(HistoryEntries(), (Strings{"dir", "echo x", "echo x!", "echo x"}));
}

TEST_F(EditorTest, HistCopyAndCtrlEnterStoreARecalledLineAgain) {
  History({"dir", "echo x"});
  keys.Key(kUp).Key(kCtrlEnter);
  AddToHistory(Edit());
  EXPECT_EQ(HistoryEntries(), (Strings{"dir", "echo x", "echo x"}));
  Options().HistCopy = 1;
  keys.Key(kUp).Key(kUp).Key(kUp).Key(kEnter);
  AddToHistory(Edit());
  EXPECT_EQ(HistoryEntries(), (Strings{"dir", "echo x", "echo x", "dir"}));
}

TEST_F(EditorTest, CtrlDDeletesTheShownEntryAndBeepsOnAnEmptyLine) {
  History({"dir a", "echo", "dir b"});
  keys.Key(kCtrlD).Key(kEsc).Type("di").Key(kUp).Key(kCtrlD).Key(kEnter);
  EXPECT_EQ(Edit(), "dir a");
  EXPECT_EQ(screen.beeps, 1);
  EXPECT_EQ(HistoryEntries(), (Strings{"dir a", "echo"}));
  // Deleting the last match clears the line.
  RecallPosition() = kNoEntry;
  keys.Type("dir").Key(kUp).Key(kCtrlD).Key(kEnter);
  EXPECT_EQ(Edit(), "");
  EXPECT_EQ(HistoryEntries(), Strings{"echo"});
}

TEST_F(EditorTest, CtrlEShowsTheNewestEntryWhateverTheLineHolds) {
  History({"dir", "echo x"});
  keys.Type("di").Key(kCtrlE).Key(kEnter);
  EXPECT_EQ(Edit(), "echo x");
}

TEST_F(EditorTest, F3CopiesTheRestOfTheNewestEntry) {
  History({"copy a.txt b.txt"});
  keys.Type("del").Key(kF3).Key(kEnter);
  EXPECT_EQ(Edit(), "dely a.txt b.txt");
  keys.Type("copy a.txt b.txt more").Key(kF3).Key(kEnter);
  EXPECT_EQ(Edit(), "copy a.txt b.txt more");
  EXPECT_EQ(screen.beeps, 1);
}

TEST_F(EditorTest, CtrlKStoresTheLineWithoutRunningIt) {
  keys.Type("echo saved").Key(kCtrlK).Type("x").Key(kEnter);
  EXPECT_EQ(Edit(), "x");
  EXPECT_EQ(HistoryEntries(), Strings{"echo saved"});
}

TEST_F(EditorTest, RecallNeedsTheCommandLineAndAHistory) {
  keys.Key(kUp).Key(kDown).Key(kCtrlE).Key(kEnter);
  Edit();
  EXPECT_EQ(screen.beeps, 3);
  History({"dir"});
  screen.beeps = 0;
  keys.Key(kUp).Key(kEnter);
  EXPECT_EQ(Edit(kEditPlainInput), "");
  EXPECT_EQ(screen.beeps, 1);
}

TEST_F(EditorTest, RunningKeystrokeAliasIsFedUnseenAndAccepted) {
  ASSERT_EQ(ListSet(AliasList(), "@@F5=dir^r"), 0);
  keys.Key(kExtended + 63);
  EXPECT_EQ(Edit(), "dir");
  EXPECT_EQ(screen.RowText(0), "");
}

TEST_F(EditorTest, KeystrokeAliasTypesItsTextOnAKeyMarkedNormal) {
  // F1 marked normal on the command line: it beeps until an alias "@F1" exists.
  ASSERT_TRUE(AppendKeyMapEntry(Options(), kF1, 0x8400));
  keys.Key(kF1).Key(kEnter);
  EXPECT_EQ(Edit(), "");
  EXPECT_EQ(screen.beeps, 1);
  ASSERT_EQ(ListSet(AliasList(), "@F1=help me"), 0);
  ASSERT_EQ(ListSet(AliasList(), "@59=scan"), 0);
  keys.Key(kF1).Type("!").Key(kEnter);
  EXPECT_EQ(Edit(), "help me!");
  ListClear(AliasList());
  ASSERT_EQ(ListSet(AliasList(), "@59=by scan code"), 0);
  keys.Key(kF1).Key(kEnter);
  EXPECT_EQ(Edit(), "by scan code");
}

TEST(MapKey, SubstitutionsApplyInTheirContextsOnly) {
  SessionOptions saved = Options();
  ClearKeyMap(Options());
  ASSERT_TRUE(AppendKeyMapEntry(Options(), kExtended + 30, 0x0544));  // AddFile = Alt-A
  ASSERT_TRUE(AppendKeyMapEntry(Options(), 'Q', 0x0348));             // Up = q
  ASSERT_TRUE(AppendKeyMapEntry(Options(), kF1, 0x8200));             // NormalKey = F1
  EXPECT_EQ(MapKey(kExtended + 30, kAllInput | kCommandLine), kF10);
  EXPECT_EQ(MapKey(kExtended + 30, kAllInput | kPopupWindow), kExtended + 30);
  EXPECT_EQ(MapKey('q', kAllInput), kUp);  // letters are upper-cased for the search
  EXPECT_EQ(MapKey(kF1, kAllInput), kF1 | kNormalBit);
  EXPECT_EQ(MapKey(kF3, kAllInput), kF3);
  Options() = saved;
}

}  // namespace
}  // namespace kesh
