// Putting the terminal back after a file's bytes were written to it as they
// are (TYPE of a binary file): escape sequences in the data may have changed
// modes the shell and the programs after it rely on.
#include <string_view>

#include "os/console.h"
#include "os/terminal.h"

namespace kesh::os {

void ResetTerminalModes(bool leaveAlternateScreen) {
  if (!ConsoleIsTerminal()) return;
  // The scroll region reset homes the cursor, so the cursor is saved around it;
  // the character set and attributes are set after the restore, which would
  // bring back what the data selected.
  static constexpr std::string_view kReset =
      "\x1b"
      "7\x1b[r\x1b"
      "8"                                 // whole screen scrolls
      "\x1b[0m\x1b(B\x1b)B\x0f"           // plain attributes, ASCII in G0 and G1, G0 chosen
      "\x1b[?25h\x1b[?7h\x1b[?6l\x1b[4l"  // cursor shown, wrapping on, origin and insert off
      "\x1b[?1l\x1b>"                     // normal cursor keys and keypad
      "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l";  // no mouse or paste reports
  // Leaving an alternate screen that was never entered would move the cursor.
  if (leaveAlternateScreen) TerminalWrite("\x1b[?1049l");
  TerminalWrite(kReset);
  SyncCursorFromTerminal();
}

}  // namespace kesh::os
