#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "config/directives.h"
#include "config/ini.h"
#include "config/options.h"

namespace kesh {
namespace {

class DirectiveTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaults(o); }

  int Apply(std::string_view line, unsigned skip = 0) {
    message.clear();
    return ApplyDirective(line, o, skip, message);
  }

  SessionOptions o;
  std::string message;
};

struct NumberCase {
  const char* line;
  const char* error;   // nullptr: accepted
  std::function<int(const SessionOptions&)> field;
  int expected;        // the field afterwards
};

TEST_F(DirectiveTest, NumbersChoicesAndCharacters) {
  const auto history = [](const SessionOptions& s) { return int{s.History}; };
  const auto evalMax = [](const SessionOptions& s) { return int{s.EvalMax}; };
  const auto cursorIns = [](const SessionOptions& s) { return int{s.CursorIns}; };
  const auto beepFreq = [](const SessionOptions& s) { return int{s.BeepFreq}; };
  const auto debug = [](const SessionOptions& s) { return int{s.Debug}; };
  const auto histMin = [](const SessionOptions& s) { return int{s.HistMin}; };
  const auto amPm = [](const SessionOptions& s) { return int{s.AmPm}; };
  const auto window = [](const SessionOptions& s) { return int{s.WindowState}; };
  const auto commandSep = [](const SessionOptions& s) { return int{s.CommandSep}; };
  const auto escape = [](const SessionOptions& s) { return int{s.EscapeChar}; };
  const char* numeric = "Invalid numeric value for";
  const NumberCase cases[] = {
      {"History=100", numeric, history, 1024},
      {"History=8192", nullptr, history, 8192},
      {"History=8193", numeric, history, 1024},
      {"  history = 2048   ; comment", nullptr, history, 2048},
      {"HISTORY\t=\t256", nullptr, history, 256},
      {"EvalMax=9", numeric, evalMax, 8},
      {"EvalMax=0", nullptr, evalMax, 0},
      {"CursorIns=-1", nullptr, cursorIns, -1},
      {"CursorIns=-2", numeric, cursorIns, 100},
      {"BeepFreq=4x0", numeric, beepFreq, 440},
      {"BeepFreq=20000", nullptr, beepFreq, 20000},
      {"BeepFreq=-", numeric, beepFreq, 440},
      {"Debug=65535", nullptr, debug, 65535},
      {"Debug=65536", numeric, debug, 0},
      {"Debug=99999999999999999999", numeric, debug, 0},
      // An unsigned setting does not wrap a negative number round.
      {"HistMin=-1", numeric, histMin, 0},
      {"AmPm=auto", nullptr, amPm, 0},
      {"AmPm=YES", nullptr, amPm, 1},
      {"AmPm=Maybe", "Invalid choice value for", amPm, 2},
      {"WindowState=custom", nullptr, window, 3},
      {"CommandSep=~", nullptr, commandSep, '~'},
      {"CommandSep=124", nullptr, commandSep, '|'},
      {"EscapeChar=Ctrl-X", nullptr, escape, 24},
      {"EscapeChar=@27", nullptr, escape, 27},
      {"EscapeChar=xyz", "Invalid character value for", escape, '^'},
      {"Histroy=2048", "Invalid item name", history, 1024},
  };
  for (const NumberCase& c : cases) {
    SetDefaults(o);
    EXPECT_EQ(Apply(c.line), c.error ? 1 : 0) << c.line;
    EXPECT_EQ(message, c.error ? c.error : "") << c.line;
    EXPECT_EQ(c.field(o), c.expected) << c.line;
  }
}

TEST_F(DirectiveTest, ColourValues) {
  struct ColourCase {
    const char* value;
    int stored;   // -1: rejected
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
    EXPECT_EQ(o.StdColors, c.stored < 0 ? 0 : c.stored) << c.value;
    if (c.stored < 0) {
      EXPECT_EQ(message, "Invalid color for") << c.value;
    }
  }
}

TEST_F(DirectiveTest, LinesThatChangeNothing) {
  ASSERT_EQ(Apply("Printer=LPT2"), 0);
  const SessionOptions before = o;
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
  EXPECT_EQ(Apply("[Primary]"), -0x80);
  EXPECT_EQ(Apply("  [secondary]  \t"), -0x40);
  EXPECT_EQ(Apply("[Secondary"), -0x40);
  EXPECT_EQ(Apply("[Whatever]"), -0x100);
  EXPECT_EQ(Apply("[]"), -0x100);
  // Headers are recognised even while lines are skipped; other lines are not applied.
  EXPECT_EQ(Apply("[Primary]", 0x40), -0x80);
  EXPECT_EQ(Apply("History=2048", 0x40), 0);
  EXPECT_EQ(Apply("NoSuchName=1", 0x100), 0);
  EXPECT_EQ(o.History, 1024);
}

TEST_F(DirectiveTest, KeySubstitutions) {
  ASSERT_EQ(o.keyMapCount, 4);
  EXPECT_EQ(Apply("AddFile = Alt-A"), 0);
  EXPECT_EQ(Apply("AddFile = Alt-A"), 0);
  ASSERT_EQ(o.keyMapCount, 5);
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
  EXPECT_EQ(Apply("Up=alt f10"), 1);   // the value ends at the blank
  EXPECT_EQ(o.keyMapCount, 6);
}

TEST_F(DirectiveTest, ClearKeyMapAndTheFullTable) {
  EXPECT_EQ(Apply("ClearKeyMap"), 0);
  EXPECT_EQ(o.keyMapCount, 0);
  EXPECT_EQ(Apply("clearkeymap = whatever"), 0);
  for (int code = 1; code <= 64; ++code)
    ASSERT_EQ(Apply("NormalKey=" + std::to_string(code)), 0) << code;
  EXPECT_EQ(o.keyMapCount, 64);
  EXPECT_EQ(Apply("NormalKey=65"), 1);
  EXPECT_EQ(message, "Keystroke substitution table full");
  // Replacing an entry still works in a full map.
  EXPECT_EQ(Apply("NormalKey=64"), 0);
  for (std::size_t i = 0; i < 64; ++i) {
    EXPECT_EQ(KeyMapKey(o, i), i + 1);
    EXPECT_EQ(KeyMapValue(o, i), 0x8200);
  }
}

TEST_F(DirectiveTest, TextSettingsShareTheStringArea) {
  ASSERT_EQ(Apply("Printer=LPT1"), 0);
  ASSERT_EQ(Apply("HelpBook=KESH.INF"), 0);
  ASSERT_EQ(Apply("ColorDir=exe:bright red\tignored"), 0);
  // Replacing the first text moves the later ones down.
  ASSERT_EQ(Apply("Printer=\\DEV\\LPT2 with blanks"), 0);
  EXPECT_EQ(OptionText(o, o.Printer), "\\DEV\\LPT2 with blanks");
  EXPECT_EQ(OptionText(o, o.HelpBook), "KESH.INF");
  EXPECT_EQ(OptionText(o, o.ColorDir), "exe:bright red");
  EXPECT_EQ(o.stringAreaUsed, std::string_view("KESH.INF exe:bright red \\DEV\\LPT2 with blanks ").size());

  // No room: the line is refused and nothing moves.
  const SessionOptions before = o;
  EXPECT_EQ(Apply("HelpBook=" + std::string(2100, 'x')), 1);
  EXPECT_EQ(message, "String area overflow");
  EXPECT_EQ(o.stringAreaUsed, before.stringAreaUsed);
  EXPECT_EQ(OptionText(o, o.HelpBook), "KESH.INF");
}

TEST_F(DirectiveTest, StringAreaFillsToCapacityExactly) {
  const std::size_t room = kStringAreaSize - o.stringAreaUsed;
  ASSERT_EQ(StoreString(o, &SessionOptions::Printer, std::string(room - 1, 'p')), 0);
  EXPECT_EQ(o.stringAreaUsed, kStringAreaSize);
  EXPECT_EQ(StoreString(o, &SessionOptions::HelpBook, "x"), 1);
  // Replacing the one text by one of the same size fits.
  EXPECT_EQ(StoreString(o, &SessionOptions::Printer, std::string(room - 1, 'q')), 0);
  EXPECT_EQ(StoreString(o, &SessionOptions::Printer, ""), 0);
  EXPECT_EQ(o.Printer, kNotSet);
  EXPECT_EQ(o.stringAreaUsed, 0);
}

TEST_F(DirectiveTest, PathSettings) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(Apply("KStartPath=" + dir), 0);
  EXPECT_EQ(OptionText(o, o.KStartPath), dir);
  EXPECT_EQ(Apply("KStartPath=" + dir + "/"), 0);
  EXPECT_EQ(Apply("KStartPath=" + dir + "/no-such-directory-here"), 1);
  EXPECT_EQ(message, "Invalid path or file name for");
  EXPECT_EQ(OptionText(o, o.KStartPath), dir + "/");

  // Log names are not tested but keep room for a name of 259 characters.
  EXPECT_EQ(Apply("LogName=C:\\nowhere\\kesh.log"), 0);
  EXPECT_EQ(OptionText(o, o.LogName), "C:\\nowhere\\kesh.log");
  EXPECT_EQ(o.stringAreaUsed, dir.size() + 2 + 260);
  EXPECT_EQ(Apply("LogName=" + std::string(260, 'x')), 1);
  // Replacing a padded text frees its whole slot, so repeating it never fills the area.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Apply("HistLogName=h" + std::to_string(i)), 0) << i;
  EXPECT_EQ(o.stringAreaUsed, dir.size() + 2 + 2 * 260);
  EXPECT_EQ(OptionText(o, o.LogName), "C:\\nowhere\\kesh.log");
  EXPECT_EQ(OptionText(o, o.HistLogName), "h49");
}

TEST_F(DirectiveTest, DefaultsComeFromTheTable) {
  EXPECT_EQ(DirectiveTable().size(), kDirectiveCount);
  // The record's own initial values and SetDefaults agree field for field.
  const SessionOptions fresh{};
  for (const Directive& d : DirectiveTable()) {
    switch (d.kind) {
      case DirectiveKind::Character: EXPECT_EQ(fresh.*d.ch, o.*d.ch) << d.name; break;
      case DirectiveKind::Signed: case DirectiveKind::Text: case DirectiveKind::Path:
        EXPECT_EQ(fresh.*d.i16, o.*d.i16) << d.name; break;
      case DirectiveKind::Unsigned: case DirectiveKind::Colour:
        EXPECT_EQ(fresh.*d.u16, o.*d.u16) << d.name; break;
      case DirectiveKind::Choice: EXPECT_EQ(fresh.*d.u8, o.*d.u8) << d.name; break;
      default: break;
    }
  }
  EXPECT_EQ(o.Signature, 0x4D4D);
  EXPECT_EQ(o.keyMapCount, 4);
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
    Apply(line);
    EXPECT_LE(o.stringAreaUsed, kStringAreaSize);
    EXPECT_LE(o.keyMapCount, kKeyMapCapacity);
  }
  EXPECT_EQ(OptionText(o, o.Printer), "a");
}

}  // namespace
}  // namespace kesh
