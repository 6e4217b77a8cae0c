// The error beep: typed-ahead keys are dropped, then the BeepFreq/BeepLength tone.
#include "batch/tone.h"
#include "config/options.h"
#include "editor/editor.h"
#include "os/console.h"
#include "os/files.h"

namespace kesh {

void ErrorBeep() {
  if (os::IsConsole(os::kStdIn)) os::FlushKeyboard();
  const SessionOptions& options = Options();
  Tone(options.BeepFreq, options.BeepLength);
}

}  // namespace kesh
