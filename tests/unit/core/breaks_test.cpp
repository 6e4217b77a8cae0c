// Ctrl+C handling: the handler only records; BreakCheck unwinds at a safe
// point, and not while breaks are held.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "batch/batch.h"
#include "core/breaks.h"
#include "core/shell.h"
#include "os/errors.h"
#include "os/files.h"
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

// A pipe whose reader never reads, filled to the last byte; the write end
// blocks again.
struct FullPipe {
  FullPipe() {
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string block(65536, 'x');
    while (::write(fds[1], block.data(), block.size()) > 0) {
    }
    while (::write(fds[1], "x", 1) > 0) {
    }
    ::fcntl(fds[1], F_SETFL, 0);
  }
  ~FullPipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  bool NonBlocking() const { return (::fcntl(fds[1], F_GETFL) & O_NONBLOCK) != 0; }
  int fds[2] = {-1, -1};
};

// Should a write wait after all, the alarm ends it, and the test fails on
// the alarm rather than hanging.
volatile std::sig_atomic_t gAlarmRang = 0;
void OnAlarm(int) { gAlarmRang = 1; }

TEST_F(BreaksTest, ABreakJustBeforeAWriteIntoAFullPipeEndsIt) {
  struct sigaction alarm {
  }, old{};
  alarm.sa_handler = OnAlarm;
  ::sigaction(SIGALRM, &alarm, &old);
  gAlarmRang = 0;
  ::alarm(60);
  {
    // Noted before the write began: it returns at once, writing nothing,
    // with the pipe's flags as they were and the break still to be acted on.
    FullPipe pipe;
    ::raise(SIGINT);
    std::size_t written = 1;
    EXPECT_EQ(os::WriteHandle(pipe.fds[1], "text", 4, written), os::kErrorInterrupted);
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(pipe.NonBlocking());
    EXPECT_TRUE(os::SignalPending());
    EXPECT_THROW(BreakCheck(), BreakUnwind);
    ArmBreak();
  }
  {
    // Arriving after the write was armed and before it began to wait.
    FullPipe pipe;
    {
      const os::BreakableWrite breakable(pipe.fds[1]);
      ::raise(SIGINT);
      EXPECT_EQ(::write(pipe.fds[1], "x", 1), -1);
      EXPECT_EQ(errno, EAGAIN);
      EXPECT_TRUE(breakable.EndedByBreak());
    }
    EXPECT_FALSE(pipe.NonBlocking());
    EXPECT_THROW(BreakCheck(), BreakUnwind);
    ArmBreak();
  }
  {
    // While breaks are held the write is left as it is.
    FullPipe pipe;
    HoldBreak();
    ::raise(SIGINT);
    {
      const os::BreakableWrite breakable(pipe.fds[1]);
      EXPECT_FALSE(breakable.EndedByBreak());
      EXPECT_FALSE(pipe.NonBlocking());
    }
    ArmBreak();
    EXPECT_THROW(BreakCheck(), BreakUnwind);
  }
  ::alarm(0);
  ::sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(gAlarmRang, 0) << "a write waited for the alarm";
}

TEST_F(BreaksTest, ABreakDoesNotStopAWriteThatFits) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::raise(SIGINT);
  std::size_t written = 0;
  EXPECT_EQ(os::WriteHandle(fds[1], "text", 4, written), 0);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(::fcntl(fds[1], F_GETFL) & O_NONBLOCK, 0);
  EXPECT_THROW(BreakCheck(), BreakUnwind);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace kesh
