// The error beep: typed-ahead keys are dropped, then the BeepFreq/BeepLength tone.
#include "config/options.h"
#include "editor/editor.h"
#include "os/console.h"
#include "os/files.h"

namespace kesh {

void ErrorBeep() {
  if (os::IsConsole(os::kStdIn)) os::FlushKeyboard();
  const SessionOptions& options = Options();
  os::Beep(options.BeepFreq, options.BeepLength * 54);
}

}  // namespace kesh
