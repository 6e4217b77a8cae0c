// RETURN ends the subroutine that GOSUB started.
#include "batch/batch_internal.h"
#include "core/messages.h"

namespace kesh {

int CmdReturn(int, char**) {
  BatchFrame& frame = CurrentFrame();
  if (frame.gosubDepth <= 0) return ReportError(kMissingGosub);
  --frame.gosubDepth;
  // DO loops between here and the GOSUB end as well (see CmdDo).
  frame.returnPending = true;
  return BlockExit;
}

}  // namespace kesh
