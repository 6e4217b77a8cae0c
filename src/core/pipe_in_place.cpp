// The receiving side of a pipe whose last command is a program: when nothing
// of the shell is left to do after it, the process becomes the program
// instead of starting it and waiting for it. What the shell would still have
// done is either nothing here or done by the parent: the parent holds the
// shell number and the lists this process holds until it has collected it,
// and it reports a signal that ends the program as this shell would have.
#include <cstdio>

#include "batch/batch.h"
#include "config/options.h"
#include "core/format.h"
#include "core/launch.h"
#include "core/launch_text.h"
#include "core/messages.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "core/startup.h"
#include "lists/lists.h"
#include "os/named_pipe.h"
#include "os/process.h"
#include "os/replace_file.h"
#include "os/shell_fork.h"
#include "os/signals.h"

namespace kesh {
namespace {

// The end of the shell would close them without any effect: frames taken
// over from the parent, with nothing to restore, no file open, no title.
bool BatchFramesEndQuietly() {
  const BatchState& state = Batch();
  for (int i = 0; i <= state.level && i < static_cast<int>(kMaxBatchLevels); ++i) {
    const BatchFrame& f = BatchFrames()[static_cast<std::size_t>(i)];
    if (f.handle != -1 || f.title || f.savedEnvironment || f.savedAliases) return false;
  }
  return true;
}

bool NothingLeftAfterProgram() {
  return os::IsForkedCopy() && CanHandBack() && !os::SignalPending() && ListsOutliveProcess() &&
         !os::TemporariesPending() && !os::NamedPipesWaiting() && BatchFramesEndQuietly() && ExitFileToRun().empty();
}

}  // namespace

void RunInPlace(const os::StartRequest& request, std::string_view found) {
  if (!NothingLeftAfterProgram()) return;
  NoteRunInPlace(ShownOnStandardError(launch_text::FileNamePart(found)), Options().LineEnds, true);
  FlushOutput();
  std::fflush(nullptr);
  os::BecomeProgram(request);
  // Not started: the usual start reports why.
  NoteRunInPlace({}, 0, false);
}

}  // namespace kesh
