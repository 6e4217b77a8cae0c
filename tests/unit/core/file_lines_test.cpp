// FileLines gives the same lines, at the same positions, as ReadLine reading
// the same file line by line: over random files of short and over-long lines
// with every kind of line end, NULs and Ctrl+Z, and with a CR on the edges
// that decide whether a line is cut.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/commands.h"
#include "core/file_lines.h"

namespace kesh {
namespace {

constexpr std::size_t kMax = 511;

using Lines = std::vector<std::pair<std::string, std::int64_t>>;  // each line and the offset after it

class FileLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kesh-filelines-XXXXXX";
    fd_ = ::mkstemp(name);
    ::unlink(name);
  }
  void TearDown() override { ::close(fd_); }
  void Write(const std::string& data) {
    ASSERT_EQ(::ftruncate(fd_, 0), 0);
    ASSERT_EQ(::pwrite(fd_, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
  }
  Lines ByReadLine(std::int64_t start) {
    Lines lines;
    ::lseek(fd_, start, SEEK_SET);
    std::string line;
    while (ReadLine(fd_, line, kMax, false) > 0) lines.emplace_back(line, ::lseek(fd_, 0, SEEK_CUR));
    return lines;
  }
  Lines ByFileLines(std::int64_t start) {
    Lines lines;
    FileLines reader(fd_, start, kMax);
    std::string line;
    while (reader.Next(line)) lines.emplace_back(line, reader.Position());
    return lines;
  }
  int fd_ = -1;
};

TEST_F(FileLinesTest, CutsAndLineEndsAtTheEdges) {
  const std::string a510(510, 'a'), a511(511, 'a'), a512(512, 'a');
  for (const std::string& data :
       {a511 + "\r\nnext\n", a510 + "\r\nnext", a511 + "\r", a512 + "\r\n", a511 + "\rx",
        std::string(2000, 'b') + "\nend", std::string("x\0y\r\r\n\x1a\nafter", 14), a511, std::string()}) {
    Write(data);
    EXPECT_EQ(ByFileLines(0), ByReadLine(0)) << data.size() << " bytes";
  }
}

TEST_F(FileLinesTest, RandomFilesFromAnyStart) {
  std::mt19937 random(2604);
  const std::string pieces[] = {"\r", "\n", "\r\n", std::string(1, '\0'), "\x1a", "word ", std::string(300, 'l')};
  for (int round = 0; round < 200; ++round) {
    std::string data;
    const int count = static_cast<int>(random() % 400);
    for (int i = 0; i < count; ++i) data += pieces[random() % (round % 50 == 0 ? 7 : 6)];
    // Fewer Ctrl+Z: most files should be read well past their first line.
    if (round % 3) std::erase(data, '\x1a');
    Write(data);
    const std::int64_t start = data.empty() ? 0 : static_cast<std::int64_t>(random() % data.size());
    ASSERT_EQ(ByFileLines(start), ByReadLine(start)) << "round " << round << ", start " << start;
  }
}

TEST_F(FileLinesTest, ManyLinesAcrossBuffers) {
  std::string data;
  for (int i = 0; i < 50000; ++i) data += "line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  Write(data);
  const Lines lines = ByFileLines(0);
  ASSERT_EQ(lines.size(), 50000u);
  EXPECT_EQ(lines[49999].first, "line 49999");
  EXPECT_EQ(lines, ByReadLine(0));
}

}  // namespace
}  // namespace kesh
