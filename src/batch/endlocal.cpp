// ENDLOCAL puts back what SETLOCAL saved.
#include "batch/batch_internal.h"
#include "core/breaks.h"
#include "core/messages.h"

namespace kesh {

int CmdEndLocal(int, char**) {
  BatchFrame& frame = CurrentFrame();
  if (!frame.savedEnvironment || !frame.savedAliases) return ReportError(kMissingSetlocal);
  HoldBreak();
  const int rc = RestoreLocalState(frame);
  ArmBreak();
  return rc;
}

}  // namespace kesh
