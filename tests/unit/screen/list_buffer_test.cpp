#include "screen/list_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kesh {
namespace {

// A byte pattern that differs between neighbouring blocks and halves.
int Expected(std::int64_t at) { return static_cast<int>((at * 7 + at / 251) & 0xFF); }

class ListBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kesh-listbuf-XXXXXX";
    fd_ = ::mkstemp(pattern);
    ASSERT_GE(fd_, 0);
    ::unlink(pattern);
    std::string data(static_cast<std::size_t>(kSize), '\0');
    for (std::int64_t i = 0; i < kSize; ++i) data[static_cast<std::size_t>(i)] = static_cast<char>(Expected(i));
    ASSERT_EQ(::write(fd_, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  }
  void TearDown() override { ::close(fd_); }
  static constexpr std::int64_t kSize = 300001;
  int fd_ = -1;
};

TEST_F(ListBufferTest, SlidesBothWaysReadingEachNewHalfOnce) {
  ListBuffer buffer;
  buffer.Attach(fd_);
  ASSERT_EQ(buffer.Size(), kSize);
  for (std::int64_t at = 0; at < kSize; ++at) ASSERT_EQ(buffer.At(at), Expected(at)) << at;
  EXPECT_EQ(buffer.At(kSize), -1);
  const std::uint64_t forward = buffer.BytesRead();
  EXPECT_LE(forward, static_cast<std::uint64_t>(kSize) + ListBuffer::kBlock);
  for (std::int64_t at = kSize - 1; at >= 0; --at) ASSERT_EQ(buffer.At(at), Expected(at)) << at;
  // Backwards each half is read once too, not the whole window per step.
  EXPECT_LE(buffer.BytesRead() - forward, static_cast<std::uint64_t>(kSize) + ListBuffer::kBlock);
  // A far jump and a step back from it near the start of the file.
  EXPECT_EQ(buffer.At(ListBuffer::kBlock + 10), Expected(ListBuffer::kBlock + 10));
  EXPECT_EQ(buffer.At(ListBuffer::kBlock - 5), Expected(ListBuffer::kBlock - 5));
  EXPECT_EQ(buffer.At(3), Expected(3));
  EXPECT_EQ(buffer.Error(), 0);
}

TEST_F(ListBufferTest, AFileThatChangedSizeIsReadAgain) {
  ListBuffer buffer;
  buffer.Attach(fd_);
  EXPECT_EQ(buffer.At(100), Expected(100));
  ASSERT_EQ(::pwrite(fd_, "GROWN", 5, kSize), 5);
  ASSERT_EQ(::pwrite(fd_, "X", 1, 100), 1);
  buffer.Refresh();
  EXPECT_EQ(buffer.Size(), kSize + 5);
  EXPECT_EQ(buffer.At(100), 'X');  // the stale window was dropped
  EXPECT_EQ(buffer.At(kSize + 4), 'N');
  ASSERT_EQ(::ftruncate(fd_, 50), 0);
  buffer.Refresh();
  EXPECT_EQ(buffer.Size(), 50);
  EXPECT_EQ(buffer.At(60), -1);
}

}  // namespace
}  // namespace kesh
