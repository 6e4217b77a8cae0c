// The screen shadow follows everything written to the console.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "os/console.h"
#include "os/terminal.h"

namespace kesh::os {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    SetConsoleOutputFd(sink_);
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
  ConsoleWrite("ab\r\ncd\bX");
  EXPECT_EQ(Row(0, 0, 2), "ab");
  EXPECT_EQ(Row(1, 0, 2), "cX");
  int row = -1, column = -1;
  GetCursor(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 2);
}

TEST_F(ConsoleTest, ColourSequencesSetTheAttribute) {
  ConsoleWrite("\x1b[1;37;44mW\x1b[0mn");
  EXPECT_EQ(ReadCell(0, 0).attribute, 0x1F);  // bright white on blue
  EXPECT_EQ(ReadCell(0, 1).attribute, 0x07);
}

TEST_F(ConsoleTest, SequencesSplitAcrossWritesAndUtf8StayWhole) {
  ConsoleWrite("\x1b[3");
  ConsoleWrite("1mr\xc3");
  ConsoleWrite("\xa9!");
  EXPECT_EQ(ReadCell(0, 0).attribute & 0x07, 4);  // red
  EXPECT_EQ(ReadCell(0, 1).ch, "\xc3\xa9");
  EXPECT_EQ(ReadCell(0, 2).ch, "!");
}

TEST_F(ConsoleTest, ScrollingAtTheBottomMovesRowsUp) {
  ConsoleWrite("top\r\nnext");
  for (int i = 0; i < ScreenRows() - 1; ++i) ConsoleWrite("\r\n");
  EXPECT_EQ(Row(0, 0, 4), "next");
  EXPECT_EQ(Row(ScreenRows() - 1, 0, 4), "    ");
}

TEST_F(ConsoleTest, WriteCellsTranslatesDrawingCodesAndKeepsTheCursor) {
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
  ScrollUp(3, 0, 4, 9, 1, 0x70);
  EXPECT_EQ(Row(3, 0, 5), "line4");
  EXPECT_EQ(ReadCell(4, 0).attribute, 0x70);
}

}  // namespace
}  // namespace kesh::os
