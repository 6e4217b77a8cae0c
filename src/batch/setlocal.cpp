// SETLOCAL saves the environment, the aliases and the current directory.
#include "batch/batch_internal.h"
#include "core/breaks.h"
#include "core/messages.h"

namespace kesh {

int CmdSetLocal(int, char**) {
  BatchFrame& frame = CurrentFrame();
  if (frame.savedEnvironment) return ReportError(kEnvironmentAlreadySaved);
  HoldBreak();
  SaveLocalState(frame);
  ArmBreak();
  return 0;
}

}  // namespace kesh
