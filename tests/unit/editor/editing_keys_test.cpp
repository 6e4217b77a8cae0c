// The editing keys, word keys, insert and overstrike with their cursor shapes,
// the flags of EditLine and the redraw of what changed.
#include "editor/keys.h"
#include "editor_fixture.h"

namespace kesh {
namespace {

using namespace keys;

TEST_F(EditorTest, CursorMovesAndDeletions) {
  struct Case {
    std::vector<int> keys;
    const char* line;
  };
  const Case cases[] = {
      {{kLeft, kLeft, 'X'}, "abXcd"},
      {{kHome, 'X', kEnd, 'Y'}, "XabcdY"},
      {{kRight, 'X'}, "abcdX"},  // Right stops at the end
      {{kBackspace, kBackspace}, "ab"},
      {{kHome, kBackspace, kDel}, "bcd"},
      {{kLeft, kLeft, kCtrlHome}, "cd"},
      {{kLeft, kLeft, kCtrlEnd}, "ab"},
      {{kEsc, 'z'}, "z"},
  };
  for (const Case& c : cases) {
    keys.Type("abcd");
    for (int k : c.keys) keys.Key(k);
    keys.Key(kEnter);
    EXPECT_EQ(Edit(), c.line);
  }
}

TEST_F(EditorTest, WordMovesAndWordDeletions) {
  struct Case {
    std::vector<int> keys;
    const char* line;
  };
  const Case cases[] = {
      {{kCtrlLeft, 'X'}, "copy  one Xtwo"},
      {{kCtrlLeft, kCtrlLeft, 'X'}, "copy  Xone two"},
      {{kCtrlL}, "copy  one "},
      {{kCtrlL, kCtrlL}, "copy  "},
      {{kHome, kCtrlRight, 'X'}, "copy  Xone two"},
      {{kHome, kCtrlR}, "one two"},
      {{kHome, kCtrlBksp}, "one two"},  // Ctrl+Bksp is DelWordRight in the default map
  };
  for (const Case& c : cases) {
    keys.Type("copy  one two");
    for (int k : c.keys) keys.Key(k);
    keys.Key(kEnter);
    EXPECT_EQ(Edit(), c.line);
  }
}

TEST_F(EditorTest, OverstrikeAndInsertWithTheirCursorShapes) {
  Options().EditMode = 0;  // overstrike
  Options().CursorOver = 15;
  Options().CursorIns = 100;
  keys.Type("abcd").Key(kHome).Type("XY").Key(kIns).Type("Z").Key(kEnter);
  EXPECT_EQ(Edit(), "XYZcd");
  EXPECT_EQ(screen.shapes, (std::vector<int>{15, 100, -1, -1}));
  // Either shape -1: the cursor is left alone.
  Options().CursorIns = -1;
  screen.shapes.clear();
  keys.Type("a").Key(kIns).Key(kEnter);
  Edit();
  EXPECT_EQ(std::count_if(screen.shapes.begin(), screen.shapes.end(), [](int s) { return s >= 0; }), 0);
}

TEST_F(EditorTest, MaximumLengthBeepsAndKeepsTheLine) {
  keys.Type("abcdef").Key(kEnter);
  EXPECT_EQ(Edit(kEditCommandLine, 4), "abcd");
  EXPECT_EQ(screen.beeps, 2);
  // Overstrike inside a full line is allowed, at its end it beeps.
  Options().EditMode = 0;
  screen.beeps = 0;
  keys.Key(kHome).Type("XY").Key(kEnd).Type("Z").Key(kEnter);
  EXPECT_EQ(Edit(kEditKeepContents, 4, "abcd"), "XYcd");
  EXPECT_EQ(screen.beeps, 1);
}

TEST_F(EditorTest, FlagsDigitsPasswordKeepContentsAndNoLineEnd) {
  keys.Type("1a2 3").Key(kEnter);
  EXPECT_EQ(Edit(kEditPlainInput | kEditDigitsOnly), "123");
  EXPECT_EQ(screen.beeps, 2);

  CellScreen secret;
  ScriptedKeys typed;
  typed.Type("pass").Key(kEnter);
  std::string value;
  EditLine(typed, secret, value, 100, kEditPassword);
  EXPECT_EQ(value, "pass");
  EXPECT_EQ(secret.RowText(0), "****");

  const int row = screen.Cursor().first;
  keys.Type("!").Key(kEnter);
  EXPECT_EQ(Edit(kEditKeepContents | kEditNoLineEnd, 100, "value"), "value!");
  EXPECT_EQ(screen.Cursor().first, row);  // no line end written
  keys.Type("x").Key(kEnter);
  EXPECT_EQ(Edit(0, 100, "dropped"), "x");
}

TEST_F(EditorTest, EscOnAnEmptyLineCancelsOnlyWithTheListFlag) {
  keys.Type("ab").Key(kEsc).Key(kEsc);
  Edit(kEditListColors);
  EXPECT_EQ(result, kEditCancelled);
  keys.Key(kEsc).Key(kEnter);
  EXPECT_EQ(Edit(), "");
  EXPECT_EQ(result, 0);
}

TEST_F(EditorTest, CommandEscapeInsertsTheNextKeyLiterally) {
  keys.Type("a").Key(kAlt255).Key(1).Key(kAlt255).Key(kEnter).Key(kEnter);
  EXPECT_EQ(Edit(), "a\x01\r");
  EXPECT_EQ(screen.RowText(0), "a\xE2\x98\xBA\xE2\x99\xAA");  // shown as their glyphs
}

TEST_F(EditorTest, UnknownKeysBeepAndInsertNothing) {
  keys.Type("a").Key(kExtended + 200).Key(2).Key(kF3).Type("b").Key(kEnter);
  EXPECT_EQ(Edit(kEditPlainInput), "ab");
  EXPECT_EQ(screen.beeps, 3);
}

TEST_F(EditorTest, DisplayFollowsTheTextAcrossRows) {
  CellScreen small(6, 10);
  ScriptedKeys typed;
  typed.Type("0123456789abcdefghijXYZ").Key(kHome).Key(kDel).Key(kDel);
  std::string value;
  // Stop before Enter: the screen still shows the line as edited.
  EditLine(typed, small, value, 100, kEditPlainInput);
  EXPECT_EQ(small.RowText(0), "23456789ab");
  EXPECT_EQ(small.RowText(1), "cdefghijXY");
  EXPECT_EQ(small.RowText(2), "Z");  // the two characters it lost are blank again
  EXPECT_EQ(small.Cursor(), std::make_pair(0, 0));
}

TEST_F(EditorTest, OverstrikeOverATabRedrawsTheRestOfTheLine) {
  Options().EditMode = 0;
  keys.Type("a").Key(kAlt255).Key(kTab).Type("b").Key(kHome).Key(kRight).Type("X");  // Tab alone completes
  Edit(kEditPlainInput);
  EXPECT_EQ(screen.RowText(0), "aXb");
}

TEST_F(EditorTest, TypingAtTheEndOfALongLineWritesOnlyTheNewCharacter) {
  keys.Type(std::string(900, 'x'));
  Edit(kEditPlainInput);
  const std::size_t before = screen.bytes;
  keys.Type("y");
  Edit(kEditPlainInput | kEditKeepContents, 1023, std::string(900, 'x'));
  // A fresh call draws the line once; typing one more key adds one byte.
  EXPECT_LE(screen.bytes - before, 900u + 20u);
  CellScreen fresh;
  ScriptedKeys typed;
  typed.Type(std::string(100, 'x'));
  std::string value;
  EditLine(typed, fresh, value, 1023, kEditPlainInput);
  EXPECT_LE(fresh.bytes, 100u + 8u * 3u);  // a byte a key, and a few cursor moves at the row ends
}

TEST_F(EditorTest, Utf8MovesByCharactersAndWideOnesTakeTwoCells) {
  // "é" (2 bytes), a wide CJK character (3 bytes), "e" with a combining acute.
  keys.Type(
          "a\xC3\xA9\xE4\xB8\xAD"
          "e\xCC\x81")
      .Key(kLeft)
      .Key(kLeft)
      .Key(kBackspace)
      .Key(kEnter);
  EXPECT_EQ(Edit(),
            "a\xE4\xB8\xAD"
            "e\xCC\x81");
  CellScreen narrow(5, 4);
  ScriptedKeys typed;
  typed.Type(
      "abc\xE4\xB8\xAD"
      "d");
  std::string value;
  EditLine(typed, narrow, value, 100, kEditPlainInput);
  EXPECT_EQ(narrow.RowText(0), "abc");  // the wide character does not split across rows
  EXPECT_EQ(narrow.RowText(1),
            "\xE4\xB8\xAD"
            "d");
}

TEST_F(EditorTest, PasteIsTextAndALineEndAcceptsTheLine) {
  keys.Type("x").Paste(
      "echo \x1b\x04"
      "one\nsecond");
  EXPECT_EQ(Edit(), "xecho one");
  EXPECT_EQ(keys.ReadKey(), kKeyPaste);  // the rest waits as a paste of its own
  EXPECT_EQ(keys.ReadPaste(), "second");
}

TEST_F(EditorTest, ResizeRedrawsAtTheNewWidth) {
  CellScreen s(10, 20);
  ScriptedKeys typed;
  typed.Type(std::string(30, 'a')).Key(kKeyResized).Type("b");
  // The terminal reflows the line to 10 columns: the cursor stands after the
  // 30th character, on the fourth row of the line.
  typed.onResize = [&] {
    s.Resize(10, 10);
    s.MoveCursor(3, 0);
  };
  std::string value;
  EditLine(typed, s, value, 100, kEditPlainInput);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(s.RowText(r), std::string(10, 'a')) << r;
  EXPECT_EQ(s.RowText(3), "b");
}

}  // namespace
}  // namespace kesh
