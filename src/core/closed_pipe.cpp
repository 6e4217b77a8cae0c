// Standard output into a pipe whose reader has gone: what writes there ends as
// a program killed by SIGPIPE would, instead of writing into nothing for ever.
#include "core/forked_state.h"
#include <algorithm>
#include <vector>

#include "batch/batch.h"
#include "core/breaks.h"
#include "core/redirect.h"

namespace kesh {
namespace {

struct OutputRedirection {
  const RedirectSave* save;
  int batchLevel;  // the batch file running when handle 1 was redirected
};

struct ClosedPipeState {
  std::vector<OutputRedirection> redirections;  // innermost last
  const RedirectSave* closing = nullptr;
};

ClosedPipeState& State() {
  static ClosedPipeState state;
  return state;
}

}  // namespace

void ForgetClosedPipeNotes() { State() = ClosedPipeState{}; }

void NoteOutputRedirected(const RedirectSave& save, bool redirected) {
  auto& list = State().redirections;
  if (redirected) {
    list.push_back({&save, Batch().level});
    return;
  }
  list.erase(std::remove_if(list.begin(), list.end(), [&](const OutputRedirection& r) { return r.save == &save; }),
             list.end());
  if (State().closing == &save) State().closing = nullptr;
}

void OutputPipeClosed() {
  ClosedPipeState& s = State();
  if (s.redirections.empty()) EndAfterClosedOutput();
  const OutputRedirection& owner = s.redirections.back();
  // The batch files that command started end with it, as after Ctrl+C, but
  // without the question: nobody reads what they would write.
  for (int level = owner.batchLevel + 1; level < kMaxBatchLevels; ++level) BatchFrames()[level].position = -1;
  s.closing = owner.save;
  throw BreakUnwind{};
}

bool OutputPipeClosing() { return State().closing != nullptr; }

bool TakeClosedPipe(const RedirectSave& save) {
  if (State().closing != &save) return false;
  State().closing = nullptr;
  return true;
}

}  // namespace kesh
