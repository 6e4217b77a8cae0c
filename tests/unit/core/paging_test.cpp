// Output paging on a terminal: the pause after a full page and Esc.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "os/files.h"
#include "core/breaks.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/test_capture.h"

namespace kesh {
namespace {

constexpr const char* kPrompt = "Press ESC to quit or another key to continue...";

// Standard output on a pseudo-terminal, standard input on a pipe of typed
// keys (so the test never changes a terminal's modes).
class Terminal {
 public:
  Terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master_);
    ::unlockpt(master_);
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    int keys[2];
    if (::pipe(keys) != 0) std::abort();
    FlushOutput();
    savedIn_ = ::dup(0);
    savedOut_ = ::dup(1);
    ::dup2(keys[0], 0);
    ::dup2(slave, 1);
    os::NoteStandardHandlesChanged();  // handles swapped behind the layer
    ::close(keys[0]);
    ::close(slave);
    keys_ = keys[1];
  }
  ~Terminal() {
    FlushOutput();
    ::dup2(savedIn_, 0);
    ::dup2(savedOut_, 1);
    os::NoteStandardHandlesChanged();  // handles swapped behind the layer
    ::close(savedIn_);
    ::close(savedOut_);
    ::close(keys_);
    ::close(master_);
  }
  void Type(const std::string& keys) {
    if (::write(keys_, keys.data(), keys.size()) < 0) std::abort();
  }
  bool InputConsumed() {
    int waiting = 0;
    return ::ioctl(0, FIONREAD, &waiting) == 0 && waiting == 0;
  }
  // Everything the terminal has shown so far.
  std::string Screen() {
    std::string out;
    char buffer[1024];
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, 50) > 0) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1, keys_ = -1, savedIn_ = -1, savedOut_ = -1;
};

TEST(PageLine, PausesAfterAFullPageAndEscCancels) {
  std::string firstPage, afterKey, secondPage;
  bool keyWaitsBeforeLine24 = false, keyTakenAtLine24 = false, cancelled = false, screenIsTerminal = false;
  {
    Terminal terminal;
    // The screen layer may write to the process's own terminal rather than
    // to this one; then only the pausing itself can be checked.
    PutString("\r");
    screenIsTerminal = terminal.Screen() == "\r";
    SetPageLength(24);
    terminal.Type("x");
    for (int i = 0; i < 23; ++i) PageLine();
    firstPage = terminal.Screen();
    keyWaitsBeforeLine24 = !terminal.InputConsumed();
    PageLine();  // the 24th line pauses
    keyTakenAtLine24 = terminal.InputConsumed();
    afterKey = terminal.Screen();
    terminal.Type("\x1b");
    try {
      for (int i = 0; i < 24; ++i) PageLine();
    } catch (const BreakUnwind&) {
      cancelled = true;
    }
    secondPage = terminal.Screen();
    ResetPaging();
  }
  EXPECT_EQ(firstPage, "");
  EXPECT_TRUE(keyWaitsBeforeLine24);
  EXPECT_TRUE(keyTakenAtLine24);
  EXPECT_TRUE(cancelled);
  if (screenIsTerminal) {
    EXPECT_EQ(afterKey.find(kPrompt), 0u) << afterKey;
    EXPECT_EQ(secondPage.find(kPrompt), 0u) << secondPage;
  }
}

TEST(PageLine, NoPauseWithoutPageLengthOrOffTheConsole) {
  std::string shown;
  {
    testing_support::CapturedHandle in(0, "xxxxxxxxxx"), out(1);
    ResetPaging();
    for (int i = 0; i < 100; ++i) PageLine();
    SetPageLength(2);
    for (int i = 0; i < 10; ++i) PageLine();  // output is a file
    ResetPaging();
    shown = out.Release();
  }
  EXPECT_EQ(shown, "");
}

}  // namespace
}  // namespace kesh
