#include <gtest/gtest.h>

#include "expansion_fixture.h"
#include "lists/lists.h"

namespace kesh {
namespace {

using testing::Expansion;
using testing::MessageOf;

// Aliases live in this shell's own (local) alias segment for the test.
class AliasesTest : public testing::ExpansionTest {
 protected:
  void SetUp() override {
    ExpansionTest::SetUp();
    Options().LocalAliases = 1;
    ASSERT_EQ(AttachLists(), 0);
  }
  void TearDown() override {
    ListClear(AliasList());
    ReleaseLists();
    ExpansionTest::TearDown();
  }
  static void Alias(const std::string& text) { ASSERT_EQ(ListSet(AliasList(), std::string(text)), 0) << text; }
};

TEST_F(AliasesTest, ParametersAndWhatRemains) {
  struct Case {
    const char* alias;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"d=dir /w", "d *.txt", "dir /w *.txt"},
      {"d=dir %1 /w", "d *.txt x", "dir *.txt /w x"},
      {"d=echo %2", "d a b c", "echo b c"},
      {"e=echo %$ !", "e a b & echo z", "echo a b ! & echo z"},
      {"e=echo %2$.", "e a b c | more", "echo b c. | more"},
      {"n=echo %#", "n a b c", "echo 3"},
      {"n=echo %#", "n", "echo 0"},
      {"d=dir /w", "d>out", "dir /w>out"},
      {"d=echo %1", "d a,b", "echo a b"},
      {"d=echo %0", "d x", "echo d x"},
      {"d=echo %300", "d x", "echo "},
      {"d=echo %var% %%x %_y %1", "d a", "echo %var% %%x %_y a"},
      {"d=echo `%1` %1", "d a", "echo `%1` a"},
      {"d=dir /w", "? d x", "? dir /w x"},
      {"d=dir /w", "? \"Sure\" d", "? \"Sure\" dir /w"},
      {"d=dir /w", "? \"Sure\"", "? \"Sure\""},
      {"d=dir /w", "?", "?"},
      {"d=dir /w", "@@d x", "@@dir /w x"},
      {"d=dir /w", "*d x", "d x"},
      {"d=dir /w", "@*d x", "@d x"},
      {"d=dir /w", "dx", "dx"},
  };
  for (const Case& c : cases) {
    Alias(c.alias);
    const Expansion e = Aliases(c.in);
    EXPECT_EQ(e.result, 0) << c.in;
    EXPECT_EQ(e.text, c.out) << c.alias << " with " << c.in;
    EXPECT_EQ(e.errors, "") << c.in;
  }
}

TEST_F(AliasesTest, AliasesExpandAgainUntilTheyLoop) {
  Alias("a=b 1");
  Alias("b=c 2");
  Alias("c=echo");
  EXPECT_EQ(Aliases("a x").text, "echo 2 1 x");
  Options().ExpansionFlags = kNoNestedAliases;
  EXPECT_EQ(Aliases("a x").text, "b 1 x");
  Options().ExpansionFlags = kNoAliases;
  EXPECT_EQ(Aliases("a x").text, "a x");
  Options().ExpansionFlags = 0;

  const std::string loop = MessageOf(kAliasLoop);
  Alias("dir=dir /p");
  Expansion e = Aliases("dir");
  EXPECT_EQ(e.result, 2);
  EXPECT_EQ(e.errors, loop);
  std::string seventeen = "dir";  // expanded 17 times, then refused
  for (int i = 0; i < 17; ++i) seventeen += " /p";
  EXPECT_EQ(e.text, seventeen);
  Alias("p=q x");
  Alias("q=p y");
  e = Aliases("p");
  EXPECT_EQ(e.errors, loop);
  Alias("dir=*dir /p");
  EXPECT_EQ(Aliases("dir").text, "dir /p");
}

// With no alias defined the line is left at once when its first word is only
// letters; every line must come out as the full scan leaves it when some other
// alias exists (so that the scan runs).
TEST_F(AliasesTest, AnEmptyAliasListChangesNothingTheFullScanWould) {
  const char* lines[] = {"set x=1",        "enddo",  "echo",   "dir\t/w",   "*dir x", "@*dir", "@echo off",
                         "? \"Sure\" dir", "?",      "dir\"x", "echo\"x y", "ab,cd",  "x&y",   "a|b",
                         "(echo)",         "  echo", "",       "x=y",       "e^cho"};
  for (const char* line : lines) {
    const Expansion none = Aliases(line);
    Alias("kt_unrelated=nothing");
    const Expansion some = Aliases(line);
    ListClear(AliasList());
    EXPECT_EQ(none.result, some.result) << line;
    EXPECT_EQ(none.text, some.text) << line;
    EXPECT_EQ(none.errors, some.errors) << line;
  }
  Options().CommandSep = 'x';  // a letter that ends names
  Alias("a=echo alias");
  const Expansion e = Aliases("axb");
  EXPECT_EQ(e.text, "echo aliasxb");
}

TEST_F(AliasesTest, LengthLimits) {
  const std::string tooLong = MessageOf(kCommandLineTooLong);
  Alias("w=echo " + std::string(1000, 'v'));
  // The expanded line may fill the buffer, not pass it.
  std::string args(kLineBufferMax - 1006, 'a');  // "echo " + value, a blank, args
  Expansion e = Aliases("w " + args);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.text.size(), kLineBufferMax);
  e = Aliases("w " + args + "a");
  EXPECT_EQ(e.errors, tooLong);
  e = Aliases("w x", 1000);  // less room left in the line
  EXPECT_EQ(e.errors, tooLong);
  // The work buffer holds 2046 characters.
  Alias("r=echo %$ %$ %$");
  e = Aliases("r " + std::string(800, 'b'));
  EXPECT_EQ(e.result, 2);
  EXPECT_EQ(e.errors, tooLong);
}

}  // namespace
}  // namespace kesh

namespace kesh {
namespace {

class FirstWordAliasTest : public AliasesTest {};

// A variable that produces the first word of a command line can produce an
// alias; in any other text (a condition's word, a loop's set) it cannot.
TEST_F(FirstWordAliasTest, OnlyCommandLinesExpandAliasesAgain) {
  Alias("greet=echo hello");
  Set("KT_C", "greet");
  std::string& line = TheShell().line;
  const std::string saved = line;
  line = "%KT_C% world & %KT_C%";
  EXPECT_EQ(ExpandVariables(line, 0, kLineBufferMax), 0);
  EXPECT_EQ(line, "echo hello world & %KT_C%");
  line = "echo %KT_C%";
  EXPECT_EQ(ExpandVariables(line, 0, kLineBufferMax), 0);
  EXPECT_EQ(line, "echo greet");
  line = saved;
  EXPECT_EQ(Variables("%KT_C% world").text, "greet world");
}

}  // namespace
}  // namespace kesh
