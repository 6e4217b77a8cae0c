// The interactive loop: prompt, read a line, add it to the history, run it.
#include "batch/batch.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "core/startup.h"
#include "lists/history.h"
#include "os/files.h"

namespace kesh {

void MainLoop() {
  Shell& sh = TheShell();
  while (!sh.transient) {
    Batch().interrupts = 0;
    Batch().flowState = 0;
    Options().SingleStep = 0;
    try {
      ArmBreak();
      ShowPrompt();
      ArmBreak();
      std::string line;
      bool tooLong = false;
      const int consumed = ReadLine(0, line, kTypedLineMax, true, &tooLong);
      if (tooLong) {
        NoteStatus(ReportError(kCommandLineTooLong));
      } else if (!line.empty()) {
        AddToHistory(line);
        ProcessLine(line, true);
      } else if (consumed == 0) {
        // End of input: a file or pipe ran out, or the terminal went away.
        // The reads of a hung-up terminal may end before its signal arrives.
        if (os::TerminalHungUp(os::kStdIn)) EndAfterHangUp();
        break;
      }
    } catch (const BreakUnwind&) {
      // Back to the prompt.
    }
  }
  HoldBreak();
  Batch().interrupts = 0;
}

}  // namespace kesh
