// Error reports and usage lines: texts, prefixes, result codes and the
// ON ERROR / ON ERRORMSG hooks of a running batch file.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "batch/batch.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/messages.h"
#include "core/shell.h"
#include "os/errors.h"
#include "core/test_capture.h"

namespace kesh {
namespace {

using testing_support::CapturedHandle;

// Pretends a batch file runs at the given line; undone at the end of the test.
class FakeBatch {
 public:
  FakeBatch(const std::string& name, int line) {
    // Level 0 makes frame 0 the running one, so frame 0 has to hold the faked file.
    Batch().level = 0;
    // A fresh frame drops any handler text or flags an earlier test left there, since the frames
    // are shared by the whole process.
    BatchFrames()[0] = BatchFrame{};
    BatchFrames()[0].name = name;
    BatchFrames()[0].line = static_cast<std::uint16_t>(line);
  }
  ~FakeBatch() {
    // Resetting the whole state also clears a kErrorHandlerPending bit that an ON ERROR test
    // raised in the interrupts; left set, it would carry over into later tests.
    Batch() = BatchState{};
    BatchFrames()[0] = BatchFrame{};
  }
  BatchFrame& Frame() { return BatchFrames()[0]; }
};

TEST(ReportError, SystemErrorWithFileNameGoesToHandle2) {
  CapturedHandle out(1), err(2);
  // Both fields start at 0 so that the 2 found in each at the end must come from this call.
  TheShell().lastResult = 0;
  TheShell().lastSystemError = 0;
  EXPECT_EQ(ReportError(os::kErrorFileNotFound, "foo.txt"), 2);
  EXPECT_EQ(err.Text(), "SYS0002: The system cannot find the file specified. \"foo.txt\"\r\n");
  EXPECT_EQ(out.Release(), "");
  EXPECT_EQ(TheShell().lastSystemError, 2);
  EXPECT_EQ(TheShell().lastResult, 2);
}

TEST(ReportError, ShellErrorKeepsLastSystemError) {
  CapturedHandle err(2);
  // The 5 is a marker: shell errors also return 2, but must not store anything in lastSystemError.
  TheShell().lastSystemError = 5;
  EXPECT_EQ(ReportError(kUnknownCommand), 2);
  EXPECT_EQ(ReportError(kUnknownCommand, std::string("xyz")), 2);
  // An empty name still prints its pair of quotes, unlike the call without a name argument above.
  EXPECT_EQ(ReportError(kNotWindowedSession, std::string_view("")), 2);
  EXPECT_EQ(err.Text(), "Unknown command\r\nUnknown command \"xyz\"\r\nNot a windowed session \"\"\r\n");
  EXPECT_EQ(TheShell().lastSystemError, 5);
}

TEST(ReportError, NumbersOutsideTheTablesStillGiveAText) {
  CapturedHandle err(2);
  // This is the first number past the shell table. The expected 0x202B ties the test to a count of
  // 0x2B, or 43, so adding a shell message means updating that text.
  ReportError(0x2000 + kShellErrorCount);
  ReportError(4321);
  EXPECT_EQ(err.Text(), "Error 0x202B\r\nSYS4321: No message text is available for this error number.\r\n");
}

TEST(ReportError, DebugBitOneAddsTheProgramName) {
  CapturedHandle err(2);
  Options().Debug = 2;
  ReportError(kSyntaxError);
  // Value 1 sets only bit zero, so the second message must come out without the prefix.
  Options().Debug = 1;
  ReportError(kSyntaxError);
  // Options are shared by all tests in the process, so the default goes back before the check.
  Options().Debug = 0;
  EXPECT_EQ(err.Text(), "KESH/16: Syntax error\r\nSyntax error\r\n");
}

TEST(ReportError, InsideABatchFileStartsWithNameAndLine) {
  CapturedHandle err(2);
  FakeBatch batch("C:\\WORK\\TEST.BTM", 7);
  ReportError(kLabelNotFound, "done");
  // The usage line takes its command name from here; UsageText supplies only the text after it.
  TheShell().currentCommandName = "CALL";
  ShowUsage(UsageText("CALL"));
  batch.Frame().flags = 0x01;  // a REXX script runs for the frame: no prefix
  ReportError(kLabelNotFound);
  EXPECT_EQ(err.Text(),
            "C:\\WORK\\TEST.BTM [7]  Label not found \"done\"\r\n"
            "C:\\WORK\\TEST.BTM [7]  Usage : CALL [/Q] [d:][path]name\r\n"
            "Label not found\r\n");
}

TEST(ReportError, OnErrorReplacesTheMessage) {
  CapturedHandle err(2);
  FakeBatch batch("C:\\TEST.BTM", 3);
  batch.Frame().onError = "echo handled";
  // With a handler set the call never returns: it raises the pending bit and unwinds, so the
  // outcome can only be read from shared state afterwards.
  EXPECT_THROW(ReportError(kCantOpen, "x"), BreakUnwind);
  EXPECT_THROW(ShowUsage("x"), BreakUnwind);
  EXPECT_EQ(err.Text(), "");
  EXPECT_TRUE(Batch().interrupts & kErrorHandlerPending);
  // This is the 1 of a usage error, not the 2 of ReportError, so the result is recorded although
  // the call unwinds.
  EXPECT_EQ(TheShell().lastResult, 1);
}

TEST(ReportError, OnErrorMsgRunsAfterTheMessage) {
  CapturedHandle err(2);
  FakeBatch batch("C:\\TEST.BTM", 3);
  batch.Frame().onErrorMsg = "echo handled";
  EXPECT_THROW(ReportError(kCantOpen, "x"), BreakUnwind);
  // The message, prefix included, is already written when the exception leaves ReportError; with
  // onError it would be missing.
  EXPECT_EQ(err.Text(), "C:\\TEST.BTM [3]  Can't open \"x\"\r\n");
  EXPECT_TRUE(Batch().interrupts & kErrorHandlerPending);
}

TEST(ShowUsage, ExpandsTheNameAndColourPlaceholders) {
  CapturedHandle err(2);
  TheShell().currentCommandName = "MD";
  EXPECT_EQ(ShowUsage(UsageText("MD")), 1);
  EXPECT_EQ(TheShell().lastResult, 1);
  TheShell().currentCommandName = "COLOR";
  // The lookup ignores case, while the printed name keeps the spelling of currentCommandName:
  // "color" finds the text and "COLOR" is shown.
  ShowUsage(UsageText("color"));
  TheShell().currentCommandName = "INKEY";
  ShowUsage(UsageText("Inkey"));
  EXPECT_EQ(err.Text(),
            "Usage : MD [/S] [d:]pathname...\r\n"
            "Usage : COLOR [BRI][BLI] fg ON [BRI] bg [BORDER bc]\r\n"
            "Usage : INKEY [/CDPX /K\"mask\" /Wn] [text] %%var\r\n");
}

TEST(UsageText, SharedTextsAndCommandsWithout) {
  EXPECT_EQ(UsageText("SET"), UsageText("alias"));
  EXPECT_EQ(UsageText("rmdir"), "~...");
  EXPECT_EQ(UsageText("WINDOW"), "MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | \"title\"");
  // A command without usage text, an empty name and an unknown name all give an empty string
  // rather than an error.
  EXPECT_EQ(UsageText("ECHO"), "");
  EXPECT_EQ(UsageText(""), "");
  EXPECT_EQ(UsageText("VSCRPUTX"), "");
}

TEST(SystemMessage, InsertionAndUnknownNumbers) {
  EXPECT_EQ(os::SystemMessage(21, "A:"), "SYS0021: Drive A: is not ready.");
  // An empty insertion takes its neighbouring space with it, leaving "Drive is" with a single
  // blank.
  EXPECT_EQ(os::SystemMessage(21, ""), "SYS0021: Drive is not ready.");
  EXPECT_EQ(os::SystemMessage(2, "ignored"), "SYS0002: The system cannot find the file specified.");
  EXPECT_EQ(os::SystemMessage(9999, ""), "SYS9999: No message text is available for this error number.");
  // Only the absence of the fallback phrase is checked, so these numbers need an entry of their
  // own but their wording is free.
  for (int n : {2, 3, 4, 5, 6, 8, 15, 16, 19, 26, 32, 80, 82, 85, 87, 109, 111, 112, 123, 126, 145, 206, 280, 444})
    EXPECT_EQ(os::SystemMessage(n, "").find("No message text"), std::string::npos) << n;
}

TEST(ErrorFromErrno, MapsHostErrors) {
  // Several host errors may share one number, as EACCES and EPERM do with 5, so the mapping can't
  // be reversed.
  const std::pair<int, int> cases[] = {
      {0, 0},        {ENOENT, 2},      {ENOTDIR, 3},        {EMFILE, 4},  {EACCES, 5},     {EPERM, 5},
      {EBADF, 6},    {ENOMEM, 8},      {EROFS, 19},         {EEXIST, 80}, {EINVAL, 87},    {EPIPE, 109},
      {ENOSPC, 112}, {ENOTEMPTY, 145}, {ENAMETOOLONG, 206}, {EXDEV, 17},  {EHOSTDOWN, 31},
  };
  for (const auto& [err, number] : cases) EXPECT_EQ(os::ErrorFromErrno(err), number) << err;
}

}  // namespace
}  // namespace kesh
