// The InheritSegment's layout: what a pipe's child takes over, and the limit
// of the name area.
#include <array>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "batch/batch.h"
#include "core/inherit.h"

namespace kesh {
namespace {

// Checks that batch state survives the passage through a flat byte segment: WriteInheritance packs
// the current state and frames, and ReadInheritance rebuilds them. Both work on the state behind
// Batch() and BatchFrames(), which the whole program shares, so the fixture saves it before each
// test and puts it back afterwards.
class InheritTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedState_ = Batch();
    savedFrames_ = BatchFrames();
  }
  void TearDown() override {
    Batch() = savedState_;
    BatchFrames() = savedFrames_;
  }
  BatchState savedState_;
  std::array<BatchFrame, kMaxBatchLevels> savedFrames_;
};

TEST_F(InheritTest, ChildTakesOverStateFramesAndArguments) {
  Batch() = BatchState{};
  Batch().level = 1;
  Batch().flowState = 0x12345678;
  BatchFrame& f = BatchFrames()[1];
  f.name = "C:\\JOBS\\RUN.BTM";
  f.args = {"RUN", "first", "second arg"};
  f.shift = 1;
  f.position = 4242;
  f.line = 17;
  f.echo = 2;
  f.handle = 5;
  f.onBreak = "echo stop";  // not carried: the child runs no batch lines
  std::array<std::byte, kInheritSegmentSize> segment{};
  WriteInheritance(segment.data());

  // Wiping state and frames first makes sure that the values found below come from the segment.
  Batch() = BatchState{};
  BatchFrames() = {};
  ReadInheritance(segment.data());
  EXPECT_EQ(Batch().level, 1);
  EXPECT_EQ(Batch().flowState, 0x12345678u);
  const BatchFrame& g = BatchFrames()[1];
  EXPECT_EQ(g.name, "C:\\JOBS\\RUN.BTM");
  EXPECT_EQ(g.args, (std::vector<std::string>{"RUN", "first", "second arg"}));
  EXPECT_EQ(g.shift, 1);
  EXPECT_EQ(g.position, 4242);
  EXPECT_EQ(g.line, 17);
  EXPECT_EQ(g.echo, 2);
  EXPECT_EQ(g.handle, -1);  // the child has the file closed
  EXPECT_FALSE(g.onBreak);
}

TEST_F(InheritTest, ArgumentsBeyondTheNameAreaAreLeftOut) {
  Batch() = BatchState{};
  Batch().level = 0;
  BatchFrame& f = BatchFrames()[0];
  f.name = "C:\\T.BTM";
  f.args.assign(300, std::string(20, 'a'));  // far more than 1284 bytes
  std::array<std::byte, kInheritSegmentSize> segment{};
  WriteInheritance(segment.data());
  // Nothing is wiped here, so the frame still holds 300 arguments; a read that failed to replace
  // them would fail the count below.
  ReadInheritance(segment.data());
  const BatchFrame& g = BatchFrames()[0];
  EXPECT_EQ(g.name, "C:\\T.BTM");
  EXPECT_FALSE(g.args.empty());
  EXPECT_LT(g.args.size(), 300u);
  // The limit falls between arguments: those that fit arrive whole, and none is cut short.
  for (const auto& a : g.args) EXPECT_EQ(a, std::string(20, 'a'));
}

}  // namespace
}  // namespace kesh
