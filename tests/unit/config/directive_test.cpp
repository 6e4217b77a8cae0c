/*
 * Feeds single settings lines to ApplyDirective and checks the return code, the message and the
 * resulting SessionOptions record. The fixture gives each test a record with default values, and
 * its Apply helper clears the message before each line. Text settings share one string area and
 * key substitutions one map, both of fixed size, so their tests cover filling, replacing and
 * refusal when full. Other tests hold the directive table against the record's initial values and
 * feed in overlong and binary lines.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "config/directives.h"
#include "config/ini.h"
#include "config/options.h"

namespace kesh {
namespace {

// GoogleTest builds a new fixture object for each test, so no setting carries over from one test
// to the next.
class DirectiveTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaults(o); }

  // A nonzero skip makes ApplyDirective pass over ordinary lines while it still recognises section
  // headers.
  int Apply(std::string_view line, unsigned skip = 0) {
    message.clear();
    return ApplyDirective(line, o, skip, message);
  }

  SessionOptions o;
  std::string message;
};

// The value of a directive's field, whatever its width.
int FieldOf(const SessionOptions& o, const Directive& d) {
  // A directive points to its field through a member pointer of the matching width, and the first
  // one that is set is read.
  if (d.ch) return o.*d.ch;
  if (d.i16) return o.*d.i16;
  if (d.u16) return o.*d.u16;
  if (d.u8) return o.*d.u8;
  // Lies outside the range of all four field widths, so it can't be mistaken for a stored value.
  return -99999;
}
int FieldOf(const SessionOptions& o, std::string_view name) {
  const Directive* d = FindDirective(name);
  return d ? FieldOf(o, *d) : -99999;
}

struct NumberCase {
  const char* line;
  const char* error;  // nullptr: accepted
  const char* field;  // directive whose field is checked
  // For a refused line this is the default, since the record is reset before each row:
  // "History=100" is refused and History stays 1024.
  int expected;       // the field afterwards
};

TEST_F(DirectiveTest, NumbersChoicesAndCharacters) {
  const char* numeric = "Invalid numeric value for";
  // A character can be given as itself, as a code or as a control key: 124 is the code of '|', and
  // Ctrl-X gives 24 because X is the 24th letter.
  const NumberCase cases[] = {
      {"History=100", numeric, "History", 1024},
      {"History=8192", nullptr, "History", 8192},
      {"History=8193", numeric, "History", 1024},
      {"  history = 2048   ; comment", nullptr, "History", 2048},
      {"HISTORY\t=\t256", nullptr, "History", 256},
      {"EvalMax=9", numeric, "EvalMax", 8},
      {"EvalMax=0", nullptr, "EvalMax", 0},
      {"CursorIns=-1", nullptr, "CursorIns", -1},
      {"CursorIns=-2", numeric, "CursorIns", 100},
      {"BeepFreq=4x0", numeric, "BeepFreq", 440},
      {"BeepFreq=20000", nullptr, "BeepFreq", 20000},
      {"BeepFreq=-", numeric, "BeepFreq", 440},
      {"Debug=65535", nullptr, "Debug", 65535},
      {"Debug=65536", numeric, "Debug", 0},
      {"Debug=99999999999999999999", numeric, "Debug", 0},
      // An unsigned setting does not wrap a negative number round.
      {"HistMin=-1", numeric, "HistMin", 0},
      {"AmPm=auto", nullptr, "AmPm", 0},
      {"AmPm=YES", nullptr, "AmPm", 1},
      {"AmPm=Maybe", "Invalid choice value for", "AmPm", 2},
      {"WindowState=custom", nullptr, "WindowState", 3},
      {"CommandSep=~", nullptr, "CommandSep", '~'},
      {"CommandSep=124", nullptr, "CommandSep", '|'},
      {"EscapeChar=Ctrl-X", nullptr, "EscapeChar", 24},
      {"EscapeChar=@27", nullptr, "EscapeChar", 27},
      {"EscapeChar=xyz", "Invalid character value for", "EscapeChar", '^'},
      {"Histroy=2048", "Invalid item name", "History", 1024},
  };
  for (const NumberCase& c : cases) {
    SetDefaults(o);
    EXPECT_EQ(Apply(c.line), c.error ? 1 : 0) << c.line;
    // Apply empties the message first, so an accepted line must leave it empty.
    EXPECT_EQ(message, c.error ? c.error : "") << c.line;
    EXPECT_EQ(FieldOf(o, c.field), c.expected) << c.line;
  }
}

TEST_F(DirectiveTest, ColourValues) {
  struct ColourCase {
    const char* value;
    // Border, background and foreground are packed from high to low: red 4, blue 1 and bright
    // white 15 give 0x041F. White on white is refused because the text would have the background's
    // colour, while bright white on white passes as 0x007F.
    int stored;  // -1: rejected
  } const cases[] = {
      {"White on White", -1},
      {"Bright White on Blue Border Red", 0x041F},
      {"bri whi on blu bor red", 0x041F},
      {"Yellow on Blue Border 9", -1},
      {"Yellow on Blue Border", -1},
      {"red", -1},
      {"red on", -1},
      {"Bright White on White", 0x007F},
      {"Blink Red on Black", 0x0084},
      {"Bright Bright Red on Black", 0x000C},
      {"14 on 1", 0x001E},
      {"16 on 1", -1},
      {"Red on Bright Blue ; comment", 0x0094},
  };
  for (const ColourCase& c : cases) {
    SetDefaults(o);
    const std::string line = std::string("StdColors=") + c.value;
    EXPECT_EQ(Apply(line), c.stored < 0 ? 1 : 0) << c.value;
    // A refused colour leaves the default 0 in place, even when its first part was valid, as in
    // "Yellow on Blue Border 9".
    EXPECT_EQ(o.StdColors, c.stored < 0 ? 0 : c.stored) << c.value;
    if (c.stored < 0) {
      EXPECT_EQ(message, "Invalid color for") << c.value;
    }
  }
}

TEST_F(DirectiveTest, LinesThatChangeNothing) {
  // Gives Printer a value first, so that an empty "Printer=" that cleared it would be noticed.
  ASSERT_EQ(Apply("Printer=LPT2"), 0);
  const SessionOptions before = o;
  // A line without a value is no error. In "History ;1024" the comment starts before any value, so
  // it counts as one of these.
  for (const char* line : {"Printer=", "Printer =  ", "History=", "History ;1024", "", "   ", "; History=300",
                           "=History", "StdColors=   ", "AddFile="}) {
    EXPECT_EQ(Apply(line), 0) << '"' << line << '"';
    EXPECT_EQ(OptionText(o, o.Printer), "LPT2") << line;
    EXPECT_EQ(o.History, before.History) << line;
    EXPECT_EQ(o.keyMapCount, before.keyMapCount) << line;
  }
  // The names no line can reach.
  EXPECT_EQ(Apply(" =x"), 0);
  EXPECT_EQ(o.SwitchChar, '/');
}

TEST_F(DirectiveTest, SectionsAndSkipping) {
  // A header returns a negative section code: 0x80 for Primary, 0x40 for Secondary and 0x100 for
  // other names, even an empty one. Case, surrounding blanks and a missing closing bracket make no
  // difference.
  EXPECT_EQ(Apply("[Primary]"), -0x80);
  EXPECT_EQ(Apply("  [secondary]  \t"), -0x40);
  EXPECT_EQ(Apply("[Secondary"), -0x40);
  EXPECT_EQ(Apply("[Whatever]"), -0x100);
  EXPECT_EQ(Apply("[]"), -0x100);
  // Headers are recognised even while lines are skipped; other lines are not applied.
  EXPECT_EQ(Apply("[Primary]", 0x40), -0x80);
  EXPECT_EQ(Apply("History=2048", 0x40), 0);
  // An unknown name is normally an error, so the 0 shows that skipping is decided before the name
  // is reported.
  EXPECT_EQ(Apply("NoSuchName=1", 0x100), 0);
  EXPECT_EQ(o.History, 1024);
}

TEST_F(DirectiveTest, KeySubstitutions) {
  // The defaults bring four entries, so the first new one has index 4.
  ASSERT_EQ(o.keyMapCount, 4);
  EXPECT_EQ(Apply("AddFile = Alt-A"), 0);
  // Repeating a line finds its own entry again, so the count goes to 5 and not 6.
  EXPECT_EQ(Apply("AddFile = Alt-A"), 0);
  ASSERT_EQ(o.keyMapCount, 5);
  // An Alt key is stored as 256 plus its scan code, which is 30 for A.
  EXPECT_EQ(KeyMapKey(o, 4), 256 + 30);
  EXPECT_EQ(KeyMapValue(o, 4), 0x0544);
  // The built-in entries keep their values when the map grows.
  EXPECT_EQ(KeyMapKey(o, 1), 9);
  EXPECT_EQ(KeyMapValue(o, 1), 0x0543);

  // Same key, same context: the later action replaces the earlier one.
  EXPECT_EQ(Apply("PopFile=Alt-A"), 0);
  EXPECT_EQ(o.keyMapCount, 5);
  EXPECT_EQ(KeyMapValue(o, 4), 0x0541);
  // Same key in another context is an entry of its own.
  EXPECT_EQ(Apply("ListExit=Alt-A"), 0);
  EXPECT_EQ(o.keyMapCount, 6);

  EXPECT_EQ(Apply("AddFile=Shift-A"), 1);
  EXPECT_EQ(message, "Invalid key substitution for");
  EXPECT_EQ(Apply("Up=alt f10"), 1);  // the value ends at the blank
  // Neither refused line left an entry behind.
  EXPECT_EQ(o.keyMapCount, 6);
}

TEST_F(DirectiveTest, ClearKeyMapAndTheFullTable) {
  // Removes the built-in entries as well.
  EXPECT_EQ(Apply("ClearKeyMap"), 0);
  EXPECT_EQ(o.keyMapCount, 0);
  EXPECT_EQ(Apply("clearkeymap = whatever"), 0);
  // 64 different keys, each needing an entry of its own, fill the map exactly.
  for (int code = 1; code <= 64; ++code) ASSERT_EQ(Apply("NormalKey=" + std::to_string(code)), 0) << code;
  EXPECT_EQ(o.keyMapCount, 64);
  EXPECT_EQ(Apply("NormalKey=65"), 1);
  EXPECT_EQ(message, "Keystroke substitution table full");
  // Replacing an entry still works in a full map.
  EXPECT_EQ(Apply("NormalKey=64"), 0);
  for (std::size_t i = 0; i < 64; ++i) {
    // Entries stay in the order they were added, and the replaced one kept its place at the end.
    EXPECT_EQ(KeyMapKey(o, i), i + 1);
    EXPECT_EQ(KeyMapValue(o, i), 0x8200);
  }
}

TEST_F(DirectiveTest, TextSettingsShareTheStringArea) {
  ASSERT_EQ(Apply("Printer=LPT1"), 0);
  ASSERT_EQ(Apply("HelpBook=KESH.INF"), 0);
  // A tab ends a text value, while blanks inside it are kept.
  ASSERT_EQ(Apply("ColorDir=exe:bright red\tignored"), 0);
  // Replacing the first text moves the later ones down.
  ASSERT_EQ(Apply("Printer=\\DEV\\LPT2 with blanks"), 0);
  EXPECT_EQ(OptionText(o, o.Printer), "\\DEV\\LPT2 with blanks");
  EXPECT_EQ(OptionText(o, o.HelpBook), "KESH.INF");
  EXPECT_EQ(OptionText(o, o.ColorDir), "exe:bright red");
  // Each blank between or after the texts stands for the NUL that ends one: 9 + 15 + 22 = 46
  // bytes. The old "LPT1" takes no room any more.
  EXPECT_EQ(o.stringAreaUsed, std::string_view("KESH.INF exe:bright red \\DEV\\LPT2 with blanks ").size());

  // No room: the line is refused and nothing moves.
  const SessionOptions before = o;
  // Compared with the copy taken before, the failed store must neither drop the old HelpBook text
  // nor change the space used.
  EXPECT_EQ(Apply("HelpBook=" + std::string(2100, 'x')), 1);
  EXPECT_EQ(message, "String area overflow");
  EXPECT_EQ(o.stringAreaUsed, before.stringAreaUsed);
  EXPECT_EQ(OptionText(o, o.HelpBook), "KESH.INF");
}

TEST_F(DirectiveTest, StringAreaFillsToCapacityExactly) {
  const std::size_t room = kStringAreaSize - o.stringAreaUsed;
  // One byte is kept for the closing NUL, so room - 1 characters fill the area to the last byte.
  ASSERT_EQ(StoreString(o, &SessionOptions::Printer, std::string(room - 1, 'p')), 0);
  EXPECT_EQ(o.stringAreaUsed, kStringAreaSize);
  EXPECT_EQ(StoreString(o, &SessionOptions::HelpBook, "x"), 1);
  // Replacing the one text by one of the same size fits.
  EXPECT_EQ(StoreString(o, &SessionOptions::Printer, std::string(room - 1, 'q')), 0);
  // Storing an empty text directly removes the setting, unlike the line "Printer=", which changes
  // nothing.
  EXPECT_EQ(StoreString(o, &SessionOptions::Printer, ""), 0);
  EXPECT_EQ(o.Printer, kNotSet);
  EXPECT_EQ(o.stringAreaUsed, 0);
}

TEST_F(DirectiveTest, PathSettings) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(Apply("KStartPath=" + dir), 0);
  EXPECT_EQ(OptionText(o, o.KStartPath), dir);
  EXPECT_EQ(Apply("KStartPath=" + dir + "/"), 0);
  // The directory must exist. On failure the earlier value, with its trailing slash, stays.
  EXPECT_EQ(Apply("KStartPath=" + dir + "/no-such-directory-here"), 1);
  EXPECT_EQ(message, "Invalid path or file name for");
  EXPECT_EQ(OptionText(o, o.KStartPath), dir + "/");

  // Log names are not tested but keep room for a name of 259 characters.
  EXPECT_EQ(Apply("LogName=C:\\nowhere\\kesh.log"), 0);
  EXPECT_EQ(OptionText(o, o.LogName), "C:\\nowhere\\kesh.log");
  // The path takes its length plus the slash and a NUL, and the log name takes a fixed slot of 259
  // characters plus NUL.
  EXPECT_EQ(o.stringAreaUsed, dir.size() + 2 + 260);
  // One character too many for the slot, so the name is refused.
  EXPECT_EQ(Apply("LogName=" + std::string(260, 'x')), 1);
  // Replacing a padded text frees its whole slot, so repeating it never fills the area.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Apply("HistLogName=h" + std::to_string(i)), 0) << i;
  // Two padded slots, one for each log name, however often HistLogName was set.
  EXPECT_EQ(o.stringAreaUsed, dir.size() + 2 + 2 * 260);
  EXPECT_EQ(OptionText(o, o.LogName), "C:\\nowhere\\kesh.log");
  EXPECT_EQ(OptionText(o, o.HistLogName), "h49");
}

TEST_F(DirectiveTest, DefaultsComeFromTheTable) {
  EXPECT_EQ(DirectiveTable().size(), kDirectiveCount);
  // The record's own initial values and SetDefaults agree field for field.
  // LineEnds is the exception: KESH_LINEENDS (pinned to CRLF for the tests) sets its start.
  const SessionOptions fresh{};
  // A directive with none of the four member pointers set gives -99999 on both sides.
  for (const Directive& d : DirectiveTable()) {
    if (d.name == "LineEnds") continue;
    EXPECT_EQ(FieldOf(fresh, d), FieldOf(o, d)) << d.name;
  }
  EXPECT_EQ(fresh.LineEnds, kLineEndsLf);
  EXPECT_EQ(o.LineEnds, kLineEndsCrLf);
  ::unsetenv("KESH_LINEENDS");
  // SetDefaults reads the variable on each call, so without it the setting falls back to LF. The
  // case of the value doesn't matter, and the variable is set to CRLF again afterwards for the
  // other tests.
  SetDefaults(o);
  EXPECT_EQ(o.LineEnds, kLineEndsLf);
  ::setenv("KESH_LINEENDS", "crlf", 1);
  SetDefaults(o);
  EXPECT_EQ(o.LineEnds, kLineEndsCrLf);
  ::setenv("KESH_LINEENDS", "CRLF", 1);
  EXPECT_EQ(o.Signature, 0x4D4D);
  EXPECT_EQ(o.keyMapCount, 4);
  // Changes a number, a text and the key map, so the next SetDefaults has to undo all three kinds
  // of setting.
  Apply("History=2048");
  Apply("Printer=x");
  Apply("ClearKeyMap");
  SetDefaults(o);
  EXPECT_EQ(o.History, 1024);
  EXPECT_EQ(o.Printer, kNotSet);
  EXPECT_EQ(o.stringAreaUsed, 0);
  EXPECT_EQ(KeyMapKey(o, 0), 127);
  EXPECT_EQ(KeyMapValue(o, 3), 0x0541);
}

TEST_F(DirectiveTest, HostileLinesNeverBreakTheRecord) {
  std::string binary;
  // Every byte value but NUL, so the line also holds '=', ';', '[' and line ends.
  for (int c = 1; c < 256; ++c) binary += static_cast<char>(c);
  const std::string lines[] = {
      std::string(10000, 'H'),
      "History=" + std::string(10000, '9'),
      "Printer=" + std::string(10000, 'p'),
      "StdColors=" + std::string(5000, 'b') + " on blue",
      "Up=" + binary,
      binary,
      "CommandSep=" + binary,
      std::string("Printer=a\0b", 11),
  };
  for (const std::string& line : lines) {
    // The result is not checked, as a line may be accepted or refused; only the limits must hold.
    // The record is not reset, so effects add up from line to line.
    Apply(line);
    EXPECT_LE(o.stringAreaUsed, kStringAreaSize);
    EXPECT_LE(o.keyMapCount, kKeyMapCapacity);
  }
  // The length 11 keeps the NUL and the "b" in the last line, and the stored value ends at that
  // NUL.
  EXPECT_EQ(OptionText(o, o.Printer), "a");
}

}  // namespace
}  // namespace kesh
