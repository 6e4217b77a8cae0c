#include <gtest/gtest.h>

#include "editor/editor.h"

namespace kesh {
namespace {

constexpr int kExt = 256;

struct KeyCase {
  const char* name;
  int code;
};

TEST(ParseKeyName, NamesAndCodes) {
  const KeyCase cases[] = {
      // The same key three ways.
      {"Alt-F10", kExt + 113},
      {"alt f10", kExt + 113},
      {"@113", kExt + 113},
      // Letters and modifiers.
      {"a", 'A'},
      {"Ctrl-A", 1},
      {"ctrl-z", 26},
      {"Alt-A", kExt + 30},
      {"Alt-Z", kExt + 44},
      {"Shift-A", -1},
      // Digits: plain is the character, Alt has its own codes, Ctrl and Shift none.
      {"Alt-1", kExt + 120},
      {"Alt-9", kExt + 128},
      {"Alt-0", kExt + 129},
      {"Ctrl-1", -1},
      // Character codes and scan codes.
      {"27", 27},
      {"255", 255},
      {"256", -1},
      {"@59", kExt + 59},
      // Function keys, both bases.
      {"F1", kExt + 59},
      {"f10", kExt + 68},
      {"Shift-F1", kExt + 84},
      {"Ctrl-F1", kExt + 94},
      {"F11", kExt + 133},
      {"F13", kExt + 135},
      {"Alt-F11", kExt + 139},
      {"Ctrl-F11", kExt + 137},
      {"Shift-F11", kExt + 135},
      {"F14", -1},
      {"F0", -1},
      // Named keys and their modified forms.
      {"Esc", 27},
      {"Ctrl-Esc", 0},
      {"Shift-Esc", -1},
      {"Bksp", 8},
      {"Ctrl-Bksp", 127},
      {"Alt-Bksp", kExt + 14},
      {"Tab", 9},
      {"Shift-Tab", kExt + 15},
      {"Ctrl-Tab", kExt + 148},
      {"Enter", 13},
      {"Ctrl-Enter", 10},
      {"PGUP", kExt + 73},
      {"Ctrl-PgDn", kExt + 118},
      {"Ctrl-Right", kExt + 116},
      {"Del", kExt + 83},
      {"Alt-Up", -1},
      // "@" as a modifier means none.
      {"@-F1", kExt + 59},
      // Only the first ten characters count.
      {"Ctrl-Rightxyz", kExt + 116},
      {"          Tab", -1},
      // Malformed.
      {"", -1},
      {"   ", -1},
      {"Ctrl", -1},
      {"Ctrl-", -1},
      {"A-B", -1},
      {"Foo", -1},
      {"Ctrl-Alt-X", -1},
      {"12x", -1},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(ParseKeyName(c.name), c.code) << '"' << c.name << '"';
}

TEST(ParseKeyName, StopsAtTheEndOfTheToken) {
  EXPECT_EQ(ParseKeyName("Tab;comment"), 9);
  EXPECT_EQ(ParseKeyName("  -F2 extra"), kExt + 60);
  EXPECT_EQ(ParseKeyName(std::string_view("F12", 2)), kExt + 59);
}

}  // namespace
}  // namespace kesh
