// ReadLine from files: line ends, Ctrl+Z, long lines and the file position.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

#include "core/commands.h"
#include "os/files.h"

namespace kesh {
namespace {

class ReadLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kesh-readline-XXXXXX";
    fd_ = ::mkstemp(name);
    path_ = name;
  }
  void TearDown() override {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  void Write(const std::string& data) {
    ASSERT_EQ(::write(fd_, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::lseek(fd_, 0, SEEK_SET);
  }
  std::vector<std::string> Lines(std::size_t max) {
    std::vector<std::string> lines;
    std::string line;
    while (ReadLine(fd_, line, max, false) > 0) lines.push_back(line);
    return lines;
  }
  int fd_ = -1;
  std::string path_;
};

// The word-at-a-time search must stop exactly where a byte-by-byte one does,
// with line ends, tabs, other control bytes and high bytes at every offset.
TEST(LineEndIn, StopsWhereAByteByByteSearchStops) {
  const auto byteByByte = [](std::string_view raw) {
    for (std::size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '\r' || raw[i] == '\n' || raw[i] == '\x1a') return i;
    return raw.size();
  };
  const std::string bytes = std::string("\r\n\x1a\t\x01\x1b\x19\x80\xff\x9a ~", 13) + '\0';
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string raw(random() % 40, 'a');
    for (std::size_t n = random() % 4; n > 0 && !raw.empty(); --n)
      raw[random() % raw.size()] = bytes[random() % bytes.size()];
    ASSERT_EQ(LineEndIn(raw), byteByByte(raw)) << round;
  }
}

TEST_F(ReadLineTest, AcceptsCrLfLfAndCrLineEnds) {
  Write("one\r\ntwo\nthree\rfour");
  EXPECT_EQ(Lines(1023), (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST_F(ReadLineTest, EmptyLinesAreLinesNotTheEnd) {
  Write("\r\n\nx\n");
  EXPECT_EQ(Lines(1023), (std::vector<std::string>{"", "", "x"}));
}

TEST_F(ReadLineTest, CtrlZEndsTheInput) {
  Write(
      "before\x1a"
      "after\n");
  EXPECT_EQ(Lines(1023), (std::vector<std::string>{"before"}));
}

TEST_F(ReadLineTest, NulEndsTheTextOfItsLine) {
  // "echo a<NUL>b" runs as "echo a"; a line of NULs is an empty line.
  const std::string data("echo a\0b\r\n\0\0\nnext\n", 18);
  Write(data);
  EXPECT_EQ(Lines(1023), (std::vector<std::string>{"echo a", "", "next"}));
  std::string line;  // the splitter of memory images alike
  EXPECT_EQ(TakeLine(data, line), 10u);
  EXPECT_EQ(line, "echo a");
}

TEST_F(ReadLineTest, LongLineRunsAsTwoAndThePositionFollows) {
  Write(std::string(1500, 'x') + "\nnext\n");
  const auto lines = Lines(1023);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 1023u);
  EXPECT_EQ(lines[1].size(), 477u);
  EXPECT_EQ(lines[2], "next");
}

}  // namespace
}  // namespace kesh
