// Ctrl+C handling: the handler only records; BreakCheck unwinds at a safe
// point, and not while breaks are held.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "batch/batch.h"
#include "core/breaks.h"
#include "core/shell.h"
#include "os/signals.h"
#include "os/terminal.h"

namespace kesh {
namespace {

class BreaksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    os::SetConsoleOutputFd(sink_);
    os::InstallSignalHandlers();
    ArmBreak();
    while (os::TakePendingSignal() != os::BreakSignal::None) {
    }
    Batch().interrupts = 0;
  }
  void TearDown() override {
    ArmBreak();
    Batch().interrupts = 0;
    ::close(sink_);
  }
  int sink_ = -1;
};

TEST_F(BreaksTest, CtrlCUnwindsAtTheNextSafePoint) {
  TheShell().commaDelimits = false;
  ::raise(SIGINT);
  EXPECT_TRUE(os::SignalPending());
  EXPECT_THROW(BreakCheck(), BreakUnwind);
  EXPECT_TRUE(Batch().interrupts & kBreakPending);
  EXPECT_TRUE(TheShell().commaDelimits);  // CancelChild switches comma splitting back on
  EXPECT_NO_THROW(BreakCheck());          // acted on once
}

TEST_F(BreaksTest, HeldBreakWaitsUntilArmed) {
  HoldBreak();
  ::raise(SIGINT);  // held: delivered when armed again
  EXPECT_FALSE(os::SignalPending());
  EXPECT_NO_THROW(BreakCheck());
  EXPECT_FALSE(Batch().interrupts & kBreakPending);
  ArmBreak();
  EXPECT_THROW(BreakCheck(), BreakUnwind);
}

TEST_F(BreaksTest, WaitWhileHeldIsNotCutShortByABreak) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  HoldBreak();
  ::raise(SIGINT);
  EXPECT_EQ(os::WaitReadable(fds[0], 50), 0);  // timed out: the break still waits
  ::raise(SIGQUIT);                            // a second one while held waits too
  EXPECT_FALSE(os::SignalPending());
  ArmBreak();
  EXPECT_EQ(os::TakePendingSignal(), os::BreakSignal::CtrlBreak);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(BreaksTest, NothingPendingDoesNothing) {
  EXPECT_NO_THROW(BreakCheck());
  EXPECT_EQ(Batch().interrupts, 0);
}

TEST_F(BreaksTest, WaitForABlockedReadEndsOnABreak) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::raise(SIGQUIT);  // arrives before the wait: the wait must not sleep through it
  EXPECT_EQ(os::WaitReadable(fds[0], 2000), -1);
  EXPECT_THROW(BreakCheck(), BreakUnwind);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace kesh
