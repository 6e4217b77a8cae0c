// The IFF tracker over command sequences, driven the way the command-line
// processor drives it: a command that is not skipped runs; "IFF T"/"IFF F"
// open a block with a true or false condition.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "core/breaks.h"
#include "core/shell.h"

namespace kesh {
namespace {

std::string FirstWord(const std::string& command) {
  std::istringstream in(command);
  std::string word;
  in >> word;
  return word;
}

// Runs the commands; returns the words of the "echo" commands that ran.
std::string RunCommands(const std::vector<std::string>& commands) {
  Batch() = BatchState{};
  std::string out;
  for (std::string command : commands) {
    for (;;) {
      if (TrackIff(FirstWord(command), command) != 0) break;
      const std::size_t start = command.find_first_not_of(" &");
      if (start == std::string::npos) break;
      command.erase(0, start);
      if (command.rfind("IFF ", 0) == 0) {
        flow::Increase(flow::kIffDepth);
        if (command[4] == 'F') flow::SetIffSkip(flow::IffSkip() + 1);
      } else if (command.rfind("echo ", 0) == 0) {
        out += command.substr(5) + " ";
      }
      break;
    }
  }
  return out;
}

TEST(TrackIff, BlocksAndBranches) {
  struct Case {
    std::vector<std::string> commands;
    std::string ran;
  } cases[] = {
      {{"IFF T", "echo a", "ELSE", "echo b", "ENDIFF", "echo c"}, "a c "},
      {{"IFF F", "echo a", "ELSE", "echo b", "ENDIFF", "echo c"}, "b c "},
      {{"IFF F", "echo a", "ELSE echo b", "ENDIFF"}, "b "},
      // A false outer block skips an inner block whole, its ELSE and ENDIFF included.
      {{"IFF F", "IFF T", "echo a", "ELSE", "echo b", "ENDIFF", "echo c", "ELSE", "echo d", "ENDIFF", "echo e"},
       "d e "},
      // ELSEIFF after a branch ran is skipped, and so is everything to ENDIFF.
      {{"IFF T", "echo a", "ELSEIFF T", "echo b", "ELSE", "echo c", "ENDIFF", "echo d"}, "a d "},
      {{"IFF F", "echo a", "ELSEIFF F", "echo b", "ELSEIFF T", "echo c", "ELSE", "echo d", "ENDIFF"}, "c "},
      {{"IFF T", "IFF F", "echo a", "ENDIFF", "echo b", "ENDIFF", "echo c"}, "b c "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunCommands(c.commands), c.ran) << ::testing::PrintToString(c.commands);
    EXPECT_EQ(flow::Field(flow::kIffDepth), 0u);
  }
}

TEST(TrackDo, LeaveSkipsToTheMatchingEnddo) {
  Batch() = BatchState{};
  flow::Increase(flow::kDoDepth);
  EXPECT_EQ(TrackDo("echo"), 0);
  EXPECT_EQ(TrackDo("ITERATE"), BlockExit);
  EXPECT_NE(TrackDo("LEAVE"), 0);
  EXPECT_NE(TrackDo("DO"), 0);     // an inner loop inside skipped lines
  EXPECT_NE(TrackDo("ENDDO"), 0);  // ... and its end
  EXPECT_NE(TrackDo("echo"), 0);
  EXPECT_EQ(TrackDo("ENDDO"), BlockExit);
  EXPECT_EQ(flow::Field(flow::kLeavePending), 1u);
  // While DO skipping is in force the IFF tracker stands aside.
  flow::Increase(flow::kIffDepth);
  std::string endiff = "ENDIFF";
  EXPECT_EQ(TrackIff("ENDIFF", endiff), 0);
  EXPECT_EQ(flow::Field(flow::kIffDepth), 1u);
  Batch() = BatchState{};
}

TEST(FlowState, CountersStopAtTheirLimitInsteadOfWrapping) {
  for (const int field :
       {flow::kIffDepth, flow::kIffSkippedNesting, flow::kDoDepth, flow::kDoSkippedNesting, flow::kLeavePending}) {
    Batch() = BatchState{};
    for (int i = 0; i < 15; ++i) flow::Increase(field);
    EXPECT_EQ(Batch().flowState, 0xFu << field);
    // The sixteenth level ends the job; the counter and its neighbours stay.
    EXPECT_THROW(flow::Increase(field), BreakUnwind);
    EXPECT_EQ(Batch().flowState, 0xFu << field);
    EXPECT_NE(Batch().interrupts & kCancelAllPending, 0);
  }
  Batch() = BatchState{};
  flow::Decrease(flow::kDoDepth);
  EXPECT_EQ(Batch().flowState, 0u);
}

}  // namespace
}  // namespace kesh
