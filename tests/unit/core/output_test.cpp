// Output to handles: text-mode line ends, order across handles inside a
// BufferedOutput scope, and write failures.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/batch.h"
#include "core/breaks.h"
#include "core/format.h"
#include "core/test_capture.h"

namespace kesh {
namespace {

using testing_support::CapturedHandle;

TEST(Output, LineFeedsBecomeCrLfOnceOnStandardHandles) {
  CapturedHandle out(1);
  Print("a\nb\r\n");
  // The CR and its LF arrive in separate calls, so the translation has to remember the last byte
  // written; otherwise the output would hold "c\r\r\n".
  PutString("c\r");
  PutString("\nd\n\n");
  PutChar(os::kStdOut, '\n');
  EXPECT_EQ(out.Release(), "a\r\nb\r\nc\r\nd\r\n\r\n\r\n");
}

TEST(Output, OtherHandlesAreBinaryUnlessMarked) {
  CapturedHandle out(1);
  // The duplicate shares the file position of handle 1, so both append to one text, while text
  // mode belongs to the handle number.
  const int other = ::dup(1);
  PrintTo(other, "%s\n", "raw");
  SetTextMode(other, true);
  PrintTo(other, "%s\n", "text");
  // The mark is removed before closing because the system may hand the same number out again.
  SetTextMode(other, false);
  SetTextMode(1, false);
  Print("untranslated\n");
  SetTextMode(1, true);
  // Handle 1 is back in text mode here, yet PutRaw adds no CR.
  PutRaw(1, "bytes\n");
  ::close(other);
  EXPECT_EQ(out.Release(), "raw\ntext\r\nuntranslated\nbytes\n");
}

TEST(Output, BufferedScopeKeepsTheOrderAcrossHandles) {
  CapturedHandle out(1);
  out.Share(2);
  {
    BufferedOutput scope;
    Print("one\n");
    PrintTo(2, "two\n");
    Print("three\n");
    for (int i = 0; i < 3000; ++i) Print("%6Lu %s\n", i, "line");
  }
  const std::string text = out.Release();
  const std::string head = "one\r\ntwo\r\nthree\r\n";
  // Each line is 13 bytes: 6 for the number, a space, 4 for "line" and 2 for CR LF.
  EXPECT_EQ(text.substr(0, head.size() + 13), head + "     0 line\r\n");
  EXPECT_EQ(text.size(), head.size() + 3000 * 13);
  EXPECT_EQ(text.substr(text.size() - 13), " 2,999 line\r\n");
}

TEST(Output, FlushOutputWritesWhatAScopeCollected) {
  CapturedHandle out(1);
  BufferedOutput scope;
  Print("pending\n");
  // The scope is still open, so the text must reach the file through this call and not through the
  // scope's end.
  FlushOutput();
  EXPECT_EQ(out.Release(), "pending\r\n");
}

TEST(Output, FailedWriteRunsOnErrorInABatchFile) {
  CapturedHandle out(1, "", /*readOnly=*/true);
  Print("lost\n");  // no batch file: the failure is silent
  Batch().level = 0;
  BatchFrames()[0] = BatchFrame{};
  BatchFrames()[0].onError = "echo failed";
  bool unwound = false;
  try {
    Print("lost\n");
  } catch (const BreakUnwind&) {
    unwound = true;
  }
  // Read the bit before the next line resets the state that holds it.
  const bool pending = Batch().interrupts & kErrorHandlerPending;
  Batch() = BatchState{};
  BatchFrames()[0] = BatchFrame{};
  out.Release();
  EXPECT_TRUE(unwound);
  EXPECT_TRUE(pending);
}

TEST(Output, ColouredTextOffTheConsoleIsPlainOutput) {
  CapturedHandle out(1);
  PrintColoured(0x1F, "blue");
  PrintColoured(-1, "%s=%d\n", "x", 5);
  EXPECT_EQ(out.Release(), "bluex=5\r\n");
}

}  // namespace
}  // namespace kesh
