#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch_test_support.h"

namespace kesh {
namespace {

using testing::FrameFixture;

std::vector<std::string> AllLines() {
  std::vector<std::string> lines;
  std::string line;
  while (ReadBatchLine(line) != 0) lines.push_back(line);
  return lines;
}

// A compressed batch file coded with the two tables and literals, as the
// compressor writes them.
std::string Compress(const std::string& text) {
  const std::string first = " etaoinsrhldcu";       // codes 2 to 15
  const std::string second = "\r\nmpgfywbvkxjqz.";  // codes 1,0 to 1,15
  std::vector<unsigned> nibbles;
  for (char ch : text) {
    const std::size_t a = first.find(ch), b = second.find(ch);
    if (a != std::string::npos) {
      nibbles.push_back(static_cast<unsigned>(a + 2));
    } else if (b != std::string::npos) {
      nibbles.push_back(1);
      nibbles.push_back(static_cast<unsigned>(b));
    } else {
      const auto u = static_cast<unsigned char>(ch);
      nibbles.push_back(0);
      nibbles.push_back(u & 0x0F);
      nibbles.push_back(u >> 4);
    }
  }
  if (nibbles.size() % 2) nibbles.push_back(0);
  std::string out = {'\xEB', '\xBE', static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)};
  out += first;
  out += second;
  for (std::size_t i = 0; i < nibbles.size(); i += 2) out += static_cast<char>(nibbles[i] << 4 | nibbles[i + 1]);
  return out;
}

TEST(BatchLines, LineEndsOfEveryKindAndNoFinalLineEnd) {
  const auto dir = testing::TempDir("lines");
  testing::WriteFile(dir / "a.cmd", "one\r\ntwo\nthree\rfour\r\n\r\nlast");
  for (bool inMemory : {false, true}) {
    FrameFixture frame(dir / "a.cmd", inMemory);
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"one", "two", "three", "four", "", "last"}))
        << (inMemory ? "image" : "disk");
  }
}

TEST(BatchLines, CtrlZEndsTheFileAndLongLinesAreReadWhole) {
  const auto dir = testing::TempDir("ctrlz");
  testing::WriteFile(dir / "z.cmd",
                     "echo a\r\nbefore\x1A"
                     "after\r\nnever\r\n");
  {
    FrameFixture frame(dir / "z.cmd", false);
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"echo a", "before"}));
  }
  // A line over the limit is one line that does not fit, never two lines;
  // also when its end lies past the first blocks read.
  for (const std::size_t length : {1024u, 1500u, 9000u}) {
    for (const bool inMemory : {false, true}) {
      testing::WriteFile(dir / "long.cmd", std::string(length, 'x') + "\r\nnext\r\n");
      FrameFixture frame(dir / "long.cmd", inMemory);
      std::string line;
      bool tooLong = false;
      EXPECT_EQ(ReadBatchLine(line, kBatchLineMax, &tooLong), length + 2) << length << inMemory;
      EXPECT_TRUE(tooLong);
      EXPECT_EQ(line, "");
      EXPECT_EQ(ReadBatchLine(line, kBatchLineMax, &tooLong), 6u);
      EXPECT_FALSE(tooLong);
      EXPECT_EQ(line, "next");
    }
  }
  testing::WriteFile(dir / "fits.cmd", std::string(1023, 'y') + "\r\nnext\r\n");
  FrameFixture frame(dir / "fits.cmd", false);
  EXPECT_EQ(AllLines(), (std::vector<std::string>{std::string(1023, 'y'), "next"}));
}

// An image's lines are read again from where each ends as first read (a loop
// reads them again and again): every read gives the text, count and
// too-long report of the first, also at starts that share a remembered slot,
// and a new image is read afresh.
TEST(BatchLines, ImageLinesReadAgainAsFirstRead) {
  const auto dir = testing::TempDir("again");
  std::string text = std::string("a\0hidden\r\nb\rc\n\r\n", 16) + std::string(1100, 'L') + "\r\nd";
  for (int i = 0; i < 40; ++i) text += "\r\nline " + std::to_string(i);
  text +=
      "\x1A"
      "after";
  testing::WriteFile(dir / "a.btm", text);
  FrameFixture frame(dir / "a.btm", true);
  struct Read {
    std::string line;
    std::size_t consumed;
    bool tooLong;
    bool operator==(const Read&) const = default;
  };
  const auto readAll = [] {
    std::vector<Read> reads;
    CurrentFrame().position = 0;
    Read r;
    while ((r.consumed = ReadBatchLine(r.line, kBatchLineMax, &r.tooLong)) != 0) reads.push_back(r);
    return reads;
  };
  const std::vector<Read> first = readAll();
  ASSERT_EQ(first.size(), 46u);
  EXPECT_EQ(first[0], (Read{"a", 10, false}));
  EXPECT_EQ(first[4], (Read{"", 1102, true}));
  EXPECT_EQ(first.back().line, "line 39");
  EXPECT_EQ(readAll(), first);
  EXPECT_EQ(readAll(), first);
  CurrentFrame().position = 0;
  std::string line;
  ReadBatchLine(line);  // the first line's end remembered last
  testing::WriteFile(dir / "a.btm", "other\r\nlines\r\n");
  CurrentFrame().image.reset();  // as LOADBTM OFF and ON again
  CurrentFrame().handle = -1;
  ASSERT_EQ(LoadBatchImage(), 0);
  CurrentFrame().position = 0;
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"other", "lines"}));
}

TEST(BatchLines, FileChangedBetweenReadsIsReadAtThePosition) {
  const auto dir = testing::TempDir("reopen");
  testing::WriteFile(dir / "r.cmd", "first\r\nsecond\r\n");
  FrameFixture frame(dir / "r.cmd", false);
  std::string line;
  ReadBatchLine(line);
  EXPECT_EQ(line, "first");
  CloseBatchFile();
  testing::WriteFile(dir / "r.cmd", "first\r\nchanged\r\n");
  ASSERT_TRUE(ReopenBatchFile());
  ReadBatchLine(line);
  EXPECT_EQ(line, "changed");
}

TEST(BatchLines, CompressedFileReadsAsItsText) {
  const std::string text = "@echo off\r\nset X=Quick {brown} fox\r\n:end\r\n";
  const auto dir = testing::TempDir("compressed");
  testing::WriteFile(dir / "c.btm", Compress(text));
  testing::WriteFile(dir / "p.btm", text);
  std::vector<std::string> plain, packed;
  {
    FrameFixture frame(dir / "p.btm", true);
    plain = AllLines();
  }
  {
    FrameFixture frame(dir / "c.btm", true);
    EXPECT_TRUE(CurrentFrame().flags & kFrameCompressed);
    packed = AllLines();
  }
  EXPECT_EQ(packed, plain);
  EXPECT_EQ(ExpandCompressedBatch(Compress(text)).value(), text);
  // A truncated stream stops without reading past its end.
  const std::string cut = Compress(text).substr(0, 40);
  EXPECT_LT(ExpandCompressedBatch(cut).value().size(), text.size());
}

TEST(FindLabel, MatchesLabelLinesOnly) {
  const auto dir = testing::TempDir("labels");
  testing::WriteFile(dir / "l.cmd",
                     "::end is a comment\r\n"
                     "  :ending\r\n"
                     ":end  the real one\r\n"
                     "after\r\n"
                     ": = spaced, \r\n");
  FrameFixture frame(dir / "l.cmd", false);
  for (const char* label : {"end", ":END", "End:", "end  "}) {
    ASSERT_EQ(FindLabel(label, false), 0) << label;
    EXPECT_EQ(CurrentFrame().line, 3) << label;
    std::string line;
    ReadBatchLine(line);
    EXPECT_EQ(line, "after");
  }
  EXPECT_EQ(FindLabel("spaced", false), 0);
  EXPECT_EQ(FindLabel("missing", false), 2);
  EXPECT_EQ(FindLabel("", false), 1);
}

// A file read from disk keeps the labels it found while it stays the same
// version (file, size, modification time); any change makes GOTO search again.
TEST(FindLabel, DiskFileLabelsFollowEveryNewVersion) {
  namespace fs = std::filesystem;
  const auto dir = testing::TempDir("label-index");
  const fs::path file = dir / "loop.cmd";
  testing::WriteFile(file, "rem one\r\n:top\r\necho a\r\n");
  FrameFixture frame(file, false);
  const auto lineOf = [](const char* label) {
    EXPECT_EQ(FindLabel(label, false), 0) << label;
    return CurrentFrame().line;
  };
  EXPECT_EQ(lineOf("top"), 2);
  const fs::file_time_type stamp = fs::last_write_time(file);

  // Same size and time: the answer comes from what was found (the file is not read).
  testing::WriteFile(file, "rem one\r\necho a\r\n:top\r\n");
  fs::last_write_time(file, stamp);
  EXPECT_EQ(lineOf("top"), 2);
  // Same size, a new time: searched again.
  fs::last_write_time(file, stamp + std::chrono::seconds(2));
  EXPECT_EQ(lineOf("top"), 3);
  // Another size.
  testing::WriteFile(file, "rem\r\nrem\r\nrem\r\n:top\r\n");
  EXPECT_EQ(lineOf("top"), 4);
  // Another file put in its place under the name (same size and time).
  const fs::path other = dir / "new.cmd";
  testing::WriteFile(other, "rem\r\n:top\r\nrem\r\nrem\r\n");
  fs::last_write_time(other, fs::last_write_time(file));
  fs::rename(other, file);
  EXPECT_EQ(lineOf("top"), 2);
  // A label that went is reported, not found where it was.
  testing::WriteFile(file, "rem nothing here\r\n");
  EXPECT_EQ(FindLabel("top", false), 2);
}

}  // namespace
}  // namespace kesh
