// A 16th level of IFF or DO blocks: FlowState cannot count it, so the batch
// job ends before a command of a skipped branch could run.
#include "batch/batch.h"
#include "core/breaks.h"
#include "core/messages.h"

namespace kesh::flow {

void ExceedNestingLimit(int shift) {
  const bool iff = shift == kIffDepth || shift == kIffSkippedNesting;
  // Set before the report, so an ON ERROR handler cannot take over.
  Batch().interrupts |= kCancelAllPending;
  ReportError(kBatchNestingLimit, iff ? "IFF" : "DO");
  CancelChild();
}

}  // namespace kesh::flow
