// Command lookup and the argument vectors internal commands receive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/options.h"
#include "core/commands.h"
#include "core/shell.h"

namespace kesh {
namespace {

std::vector<std::string> gArgs;

int Capture(int argc, char** argv) {
  gArgs.assign(argv, argv + argc);
  EXPECT_EQ(argv[argc], nullptr);
  return 0;
}

std::vector<std::string> Args(std::string_view text, std::uint8_t flags) {
  gArgs.clear();
  BuildArgs("cmd", text, Capture, flags);
  return gArgs;
}

std::string Name(std::string_view text) {
  const int i = LookupCommand(text, false);
  return i < 0 ? "-" : CommandAt(i).name;
}

TEST(LookupCommand, NameEndsAtItsStopCharacters) {
  EXPECT_EQ(Name("echo."), "ECHO");
  EXPECT_EQ(Name("cd.."), "CD");
  EXPECT_EQ(Name("dir/w"), "DIR");
  EXPECT_EQ(Name("cd\\"), "CD");  // CD may be followed by a backslash
  EXPECT_EQ(Name("dir\\sub"), "DIR");
  EXPECT_EQ(Name("list\\file"), "-");  // LIST may not: a path
  EXPECT_EQ(Name("set>x"), "SET");
  EXPECT_EQ(Name("ECHO hello"), "ECHO");
  EXPECT_EQ(Name("drawhline"), "DRAWHLINE");
  EXPECT_EQ(Name("drawhlinex"), "-");  // a longer word is no command
  EXPECT_EQ(Name("c:"), "-");
  EXPECT_EQ(Name("?"), "?");
  EXPECT_EQ(Name(""), "-");
}

TEST(LookupCommand, DisabledCommandIsFoundOnlyWhenAsked) {
  const int i = LookupCommand("beep", false);
  ASSERT_GE(i, 0);
  SetCommandDisabled(i, true);
  EXPECT_EQ(LookupCommand("beep", false), -1);
  EXPECT_EQ(LookupCommand("beep", true), i);
  SetCommandDisabled(i, false);
}

// A line's command is looked up before its variables expand and checked
// again after: the second answer is always what a fresh lookup would give.
TEST(LookupCommand, AgainGivesTheFreshAnswer) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"echo %x", "echo 1"}, {"echo.%x", "echo.1"},
      {"echo %x", "echox"},  {"cd\\%x", "cd\\dir"},
      {"set>x", "set"},      {"dir/w", "dir\\sub"},
      {"cls", "cls"},        {"cls", "clsx"},
      {"cls", "cls x"},      {"cls", "beep"},
      {"echo x", "ECHO x"},  {"echo x", ""},
      {"%x", "echo"},        {"drawhline", "drawhlinex"},
  };
  for (const auto& c : cases) {
    const CommandLookup before = LookupCommandOnce(c.before);
    EXPECT_EQ(before.index, LookupCommand(c.before, false)) << c.before;
    EXPECT_EQ(LookupCommandAgain(c.after, before), LookupCommand(c.after, false)) << c.before << " -> " << c.after;
  }
}

// What expansion runs (a function that runs SETDOS) may change the settings
// the first answer rested on.
TEST(LookupCommand, AgainSeesChangedSettings) {
  const CommandLookup before = LookupCommandOnce("beep");
  ASSERT_GE(before.index, 0);
  SetCommandDisabled(before.index, true);
  EXPECT_EQ(LookupCommandAgain("beep", before), -1);
  SetCommandDisabled(before.index, false);

  // "&" ends the name while it is the separator; after, "echo&x" is one word.
  SessionOptions& options = Options();
  const char separator = options.CommandSep;
  options.CommandSep = '&';
  const CommandLookup echo = LookupCommandOnce("echo&x");
  ASSERT_GE(echo.index, 0);
  options.CommandSep = '#';
  EXPECT_EQ(LookupCommandAgain("echo&x", echo), -1);
  options.CommandSep = separator;
}

TEST(BuildArgs, WithoutTerminateEachArgumentRunsToTheEnd) {
  const auto args = Args("  a b,c", 0);
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0], "cmd");
  EXPECT_EQ(args[1], "a b,c");
  EXPECT_EQ(args[2], "b,c");
  EXPECT_EQ(args[3], "c");
}

TEST(BuildArgs, TerminateCutsArgumentsAndQuotesGroup) {
  const auto args = Args("\"my file\" `x y`\tz", kTerminate);
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[1], "\"my file\"");
  EXPECT_EQ(args[2], "`x y`");
  EXPECT_EQ(args[3], "z");
}

TEST(BuildArgs, EscapesFlagRemovesBackQuotes) {
  const auto args = Args("`x y` ^^z", kTerminate | kEscapes);
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[1], "x y");
}

TEST(BuildArgs, KeepsAtMost254Arguments) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "a ";
  EXPECT_EQ(Args(text, kTerminate).size(), 255u);
}

TEST(BuildArgs, ArgumentTextKeepsTheSeparator) {
  Args("  two blanks", 0);
  EXPECT_EQ(TheShell().argumentText, "  two blanks");
}

}  // namespace
}  // namespace kesh
