// GOSUB label: runs the lines after the label until RETURN, then goes on here.
#include "batch/batch_internal.h"

namespace kesh {

int CmdGosub(int argc, char** argv) {
  BatchFrame& frame = CurrentFrame();
  const std::int32_t position = frame.position;
  const std::uint16_t line = frame.line;
  const std::uint32_t serial = frame.serial;
  if (const int rc = FindLabel(ArgumentText(argc, argv), true); rc != 0) return rc;
  BatchState& state = Batch();
  const std::uint32_t flow = state.flowState;
  state.flowState = 0;
  ++frame.gosubDepth;
  const int rc = RunBatchLines();
  BatchFrame& after = CurrentFrame();
  after.returnPending = false;
  if (after.serial != serial) return 0;  // the subroutine started another file by name
  if (rc == 3 || (state.interrupts & kBreakPending)) {
    after.position = -1;
  } else if (after.position != -1) {
    after.position = position;
    after.line = line;
    state.flowState = flow;
  }
  return 0;
}

}  // namespace kesh
