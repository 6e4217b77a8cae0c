// ReadLine from files: line ends, Ctrl+Z, long lines and the file position.
#include <gtest/gtest.h>

#include <cstdio>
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
