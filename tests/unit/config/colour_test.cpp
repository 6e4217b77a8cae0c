/*
 * Checks colour parsing from words to terminal output. The first tests call the parsers directly
 * and compare colour numbers, the attribute byte and how much text was consumed. The command tests
 * run CmdColor and CmdCls through Capture, which builds an argument vector and returns what was
 * written to standard output. CmdCls also depends on the shared options record, so its test sets
 * the defaults before and after.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/colours.h"
#include "config/ini.h"
#include "config/options.h"
#include "core/commands.h"

namespace kesh {
namespace {

TEST(ParseColours, WordsAndNumbers) {
  struct Case {
    const char* text;
    int foreground, background;  // -1: missing
    // Characters consumed. In "yel blu rest" it is 7, as parsing stops after the second colour,
    // but in "red on purple" the unknown word is consumed too, giving 13.
    std::size_t used;
  } const cases[] = {
      {"Bright White on Blue", 15, 1, 20},
      {"15 on 1", 15, 1, 7},
      {"15 1", 15, 1, 4},
      {"yel blu rest", 6, 1, 7},
      {"blink bright red on bright cyan", 128 + 12, 11, 31},
      {"red on", 4, -1, 6},
      {"red on purple", 4, -1, 13},
      {"purple on red", -1, 4, 13},
      {"16 on +7", -1, 7, 8},
      {"-1 on 0", -1, 0, 7},
      {"re on bl", -1, -1, 8},
      {"", -1, -1, 0},
      {"   ", -1, -1, 0},
  };
  for (const Case& c : cases) {
    int fg = -1, bg = -1;
    EXPECT_EQ(ParseColours(c.text, fg, bg), c.used) << c.text;
    EXPECT_EQ(fg, c.foreground) << c.text;
    EXPECT_EQ(bg, c.background) << c.text;
  }
}

TEST(ParseColourWithBorder, AttributeAndRest) {
  std::string_view text = "bright yellow on blue border red Hello";
  // Yellow 6 plus 8 for bright is the low digit E, and blue 1 is the high digit.
  EXPECT_EQ(ParseColourWithBorder(text, true), 0x1E);
  EXPECT_EQ(text, " Hello");
  text = "red on black border red Hello";
  // With false the border phrase is not read and stays in the text.
  EXPECT_EQ(ParseColourWithBorder(text, false), 0x04);
  EXPECT_EQ(text, " border red Hello");
  text = "red on black border 9";
  EXPECT_EQ(ParseColourWithBorder(text, true), 0x04);
  // 9 is no valid border colour, so the phrase stays in the text while the attribute before it
  // still counts.
  EXPECT_EQ(text, " border 9");
  // Blink and a bright background share bit 7.
  text = "blink red on bright blue";
  // Blink 0x80, bright blue 9 in the high digit and red 4 together give 0x94.
  EXPECT_EQ(ParseColourWithBorder(text, true), 0x94);
  text = "red";
  EXPECT_EQ(ParseColourWithBorder(text, true), -1);
}

// Runs a command as the dispatcher does for commands whose arguments are not
// cut apart: each argument points into the one argument text.
std::string Capture(int (*command)(int, char**), std::string name, std::string text, int expected = 0) {
  // name and text are copies owned by this function, so the pointers into them stay valid during
  // the call.
  std::vector<char*> argv{name.data()};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) argv.push_back(text.data() + i);
  // Counted before the closing null pointer is added, which must not count as an argument.
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(command(argc, argv.data()), expected);
  ::testing::internal::GetCapturedStderr();
  return ::testing::internal::GetCapturedStdout();
}

TEST(ColorCommand, WritesTheAnsiSequence) {
  // The sequence starts with 0 to reset earlier attributes. ANSI numbers colours differently from
  // the attribute byte: yellow is 6 there but 33 here, blue 1 but 44.
  EXPECT_EQ(Capture(CmdColor, "COLOR", "bright yellow on blue"), "\x1b[0;1;33;44m");
  EXPECT_EQ(Capture(CmdColor, "COLOR", "blink red on black"), "\x1b[0;5;31;40m");
  // The border is accepted but adds nothing to the sequence.
  EXPECT_EQ(Capture(CmdColor, "COLOR", "white on cyan border blue"), "\x1b[0;37;46m");
  EXPECT_EQ(Capture(CmdColor, "COLOR", "red", 1), "");
  EXPECT_EQ(Capture(CmdColor, "COLOR", "red on", 1), "");
  // Words handed over one by one read the same.
  std::string words[] = {"COLOR", "bright", "green", "on", "black"};
  // Here each word ends in its own NUL, unlike the vector Capture builds, where argv[1] runs on to
  // the end of the text.
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data(), nullptr};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(CmdColor(5, argv), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\x1b[0;1;32;40m");
}

TEST(ClsCommand, ClearsInTheStandardColours) {
  SetDefaults(Options());
  EXPECT_EQ(Capture(CmdCls, "CLS", ""), "\x1b[2J");
  // Border red 4 in the high byte, then blue 1 and bright white F.
  Options().StdColors = 0x041F;
  EXPECT_EQ(Capture(CmdCls, "CLS", ""), "\x1b[0;1;37;44m\x1b[2J");
  EXPECT_EQ(Capture(CmdCls, "CLS", "red on green"), "\x1b[0;31;42m\x1b[2J");
  EXPECT_EQ(Capture(CmdCls, "CLS", "nothing", 1), "");
  // The options are shared, so later tests must not inherit these colours.
  SetDefaults(Options());
}

}  // namespace
}  // namespace kesh
