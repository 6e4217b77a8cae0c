// The screen shadow follows everything written to the console.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "os/console.h"
#include "os/terminal.h"

namespace kesh::os {
namespace {

// Each test writes to the console and then reads the shadow back through ReadCell and GetCursor;
// the bytes sent go to /dev/null and are not looked at.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    SetConsoleOutputFd(sink_);
    // The shadow outlives a single test, so attribute, cells and cursor are reset here. Tests
    // count on text starting at row 0, column 0.
    ConsoleWrite("\x1b[0m\x1b[2J\x1b[H");
  }
  void TearDown() override { ::close(sink_); }
  std::string Row(int row, int from, int count) {
    std::string out;
    for (int c = from; c < from + count; ++c) out += ReadCell(row, c).ch;
    return out;
  }
  int sink_ = -1;
};

TEST_F(ConsoleTest, TextMovesTheCursorAndFillsCells) {
  // The backspace moves from column 2 to column 1 without erasing, so X replaces the d and leaves
  // the cursor at column 2 again.
  ConsoleWrite("ab\r\ncd\bX");
  EXPECT_EQ(Row(0, 0, 2), "ab");
  EXPECT_EQ(Row(1, 0, 2), "cX");
  int row = -1, column = -1;
  GetCursor(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 2);
}

TEST_F(ConsoleTest, ColourSequencesSetTheAttribute) {
  // Terminal colour 4 (blue) is 1 in the attribute byte: background 0x10, bold 0x08 and white 0x07
  // add up to 0x1F.
  ConsoleWrite("\x1b[1;37;44mW\x1b[0mn");
  EXPECT_EQ(ReadCell(0, 0).attribute, 0x1F);  // bright white on blue
  EXPECT_EQ(ReadCell(0, 1).attribute, 0x07);
}

TEST_F(ConsoleTest, SequencesSplitAcrossWritesAndUtf8StayWhole) {
  // The first cut falls inside the colour sequence, the second between the two bytes of one
  // character, so the parser has to keep its state from one call to the next.
  ConsoleWrite("\x1b[3");
  ConsoleWrite("1mr\xc3");
  ConsoleWrite("\xa9!");
  EXPECT_EQ(ReadCell(0, 0).attribute & 0x07, 4);  // red
  EXPECT_EQ(ReadCell(0, 1).ch, "\xc3\xa9");
  EXPECT_EQ(ReadCell(0, 2).ch, "!");
}

TEST_F(ConsoleTest, ScrollingAtTheBottomMovesRowsUp) {
  ConsoleWrite("top\r\nnext");
  // The cursor starts on row 1. With 25 rows, 23 of the 24 line feeds reach the bottom row and the
  // last one scrolls, which lifts "next" to row 0.
  for (int i = 0; i < ScreenRows() - 1; ++i) ConsoleWrite("\r\n");
  EXPECT_EQ(Row(0, 0, 4), "next");
  EXPECT_EQ(Row(ScreenRows() - 1, 0, 4), "    ");
}

TEST_F(ConsoleTest, WriteCellsTranslatesDrawingCodesAndKeepsTheCursor) {
  // Each single-byte drawing code fills one cell, which then holds a three-byte UTF-8 character.
  WriteCells(2, 5, "\xc9\xcd\xbb", 0x1E, true);
  EXPECT_EQ(ReadCell(2, 5).ch, "\xe2\x95\x94");  // U+2554
  EXPECT_EQ(ReadCell(2, 6).ch, "\xe2\x95\x90");
  EXPECT_EQ(ReadCell(2, 7).attribute, 0x1E);
  int row = -1, column = -1;
  GetCursor(row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
}

TEST_F(ConsoleTest, ScrollUpMovesARegion) {
  WriteCells(3, 0, "line3", 7);
  WriteCells(4, 0, "line4", 7);
  // Rows 3 to 4 and columns 0 to 9, both ends included, move up by one; the freed row 4 takes
  // attribute 0x70.
  ScrollUp(3, 0, 4, 9, 1, 0x70);
  EXPECT_EQ(Row(3, 0, 5), "line4");
  EXPECT_EQ(ReadCell(4, 0).attribute, 0x70);
}

}  // namespace
// UpdateRows sends only what the screen does not show yet; ScrollRows lets the
// terminal move rows.
class ScreenUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sent reads until the pipe is empty. The write end stays open in this process, so a blocking
    // read would wait forever there.
    ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK), 0);
    SetConsoleOutputFd(pipe_[1]);
    ConsoleWrite("\x1b[0m\x1b[2J\x1b[H");
    // Drops the bytes of the reset, so that a test sees only its own output.
    Sent();
  }
  void TearDown() override {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  std::string Sent() {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }
  static std::vector<Cell> Cells(std::initializer_list<const char*> glyphs, std::uint8_t attribute = 7) {
    std::vector<Cell> cells;
    for (const char* g : glyphs) cells.push_back({g, attribute});
    return cells;
  }
  int pipe_[2] = {-1, -1};
};

TEST_F(ScreenUpdateTest, SendsOnlyTheChangedCells) {
  const std::vector<Cell> row = Cells({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"});
  UpdateRows(1, {row}, false);
  EXPECT_NE(Sent().find("abcdefghijklmn"), std::string::npos);
  EXPECT_EQ(ReadCell(1, 13).ch, "n");
  UpdateRows(1, {row}, false);
  EXPECT_EQ(Sent(), "");  // nothing changed, nothing sent
  std::vector<Cell> changed = row;
  changed[2].ch = "X";
  changed[12].ch = "Y";
  UpdateRows(1, {changed}, false);
  const std::string sent = Sent();
  // Sequences count from 1, so row 1, column 2 is sent as 2;3.
  EXPECT_NE(sent.find("\x1b[2;3H" + AttributeSequence(7) + "X"), std::string::npos) << sent;
  // After X the cursor stands at column 3 and Y belongs at column 12, hence a jump of 9.
  EXPECT_NE(sent.find("X\x1b[9CY"), std::string::npos) << sent;  // the equal cells between are jumped over
  EXPECT_EQ(sent.find("def"), std::string::npos) << sent;
  UpdateRows(1, {row}, true);
  EXPECT_NE(Sent().find("abcdefghijklmn"), std::string::npos);  // whole: everything again
}

TEST_F(ScreenUpdateTest, ErasesAShorterRowAndKeepsWideCharactersWhole) {
  UpdateRows(0, {Cells({"l", "o", "n", "g", "e", "r"})}, false);
  Sent();
  UpdateRows(0, {Cells({"l", "o"})}, false);
  EXPECT_NE(Sent().find("\x1b[K"), std::string::npos);
  EXPECT_EQ(ReadCell(0, 2).ch, " ");
  // A wide character takes two cells: the glyph in the left one and an empty string in the right
  // one.
  UpdateRows(0, {Cells({"\xe6\xbc\xa2", "", "z"})}, false);
  EXPECT_EQ(ReadCell(0, 1).ch, "");
  Sent();
  // A narrow character over the right half rewrites from the left half.
  UpdateRows(0, {Cells({"\xe6\xbc\xa2", "q", "z"})}, false);
  EXPECT_NE(Sent().find("\x1b[1;1H" + AttributeSequence(7) + "\xe6\xbc\xa2q"), std::string::npos);
}

TEST_F(ScreenUpdateTest, ScrollRowsMovesTheShadowWithTheTerminal) {
  UpdateRows(0, {Cells({"s"}), Cells({"a"}), Cells({"b"}), Cells({"c"})}, false);
  Sent();
  // Rows 1 to 3 become the terminal's region 2;4, and the closing reset gives it back the full
  // screen.
  ScrollRows(1, 3, 1, 7);
  const std::string sent = Sent();
  EXPECT_NE(sent.find("\x1b[2;4r"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\x1b[1S\x1b[r"), std::string::npos) << sent;
  EXPECT_EQ(ReadCell(0, 0).ch, "s");  // outside the region
  EXPECT_EQ(ReadCell(1, 0).ch, "b");
  EXPECT_EQ(ReadCell(3, 0).ch, " ");
  // A negative count moves rows down: b goes from row 1 to row 3, c drops out of the region, and
  // rows 1 and 2 become blank.
  ScrollRows(1, 3, -2, 7);
  EXPECT_NE(Sent().find("\x1b[2T"), std::string::npos);
  EXPECT_EQ(ReadCell(1, 0).ch, " ");
  EXPECT_EQ(ReadCell(3, 0).ch, "b");
}

}  // namespace kesh::os
