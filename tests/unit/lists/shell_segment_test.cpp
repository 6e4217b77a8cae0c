// The per-shell segment: a shell started later in the session starts from the
// options, string area and key map the one before it saved.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "lists/options_guard.h"

#include "config/options.h"
#include "core/shell.h"
#include "lists/lists.h"

namespace kesh {
namespace {

// Runs check as the next shell of the session, in a child; its exit status.
template <typename F>
int AsNextShell(F check) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    AttachShellSegment();
    const bool ok = check();
    ReleaseLists();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using ShellSegmentTest = RestoresOptions;

TEST_F(ShellSegmentTest, TheNextShellInheritsOptionsStringsAndKeyMap) {
  TheShell().process = os::ReadProcessInfo();
  AttachShellSegment();
  ASSERT_EQ(Options().ShellNumber, 0);
  Options().EscapeChar = '~';
  ASSERT_EQ(StoreString(Options(), &SessionOptions::LogName, "C:\\LOGS\\RUN.LOG"), 0);
  ASSERT_TRUE(AppendKeyMapEntry(Options(), 0x13B, 0x8000 | 0x13C));
  const std::uint16_t keys = Options().keyMapCount;

  EXPECT_EQ(AsNextShell([] { return Options().EscapeChar == '^'; }), 0);  // nothing saved yet
  SaveShellSegment();
  EXPECT_EQ(AsNextShell([keys] {
              const SessionOptions& o = Options();
              return o.ShellNumber == 1 && o.EscapeChar == '~' && OptionText(o.LogName) == "C:\\LOGS\\RUN.LOG" &&
                     o.keyMapCount == keys && KeyMapKey(o, keys - 1) == 0x13B &&
                     KeyMapValue(o, keys - 1) == (0x8000 | 0x13C);
            }),
            0);
  ReleaseLists();
  EXPECT_EQ(AsNextShell([] { return Options().ShellNumber == 0; }), 0);  // the segment went with its shell
}

}  // namespace
}  // namespace kesh
