// Starting and ending batch files, and the batch line loop.
#include <cctype>
#include <string>

#include "batch/batch.h"
#include "batch/batch_internal.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/launch.h"
#include "core/messages.h"
#include "core/shell.h"
#include "core/startup.h"
#include "editor/editor.h"
#include "filecmds/files.h"
#include "os/console.h"

namespace kesh {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool EndsWithBtm(std::string_view name) {
  if (name.size() < 4) return false;
  return Upper(name.substr(name.size() - 4)) == ".BTM";
}

// The "Cancel batch job" question: 'Y', 'N' or 'A'.
int AskCancelBatch(const std::string& name) {
  ArmBreak();
  PrintTo(os::kStdErr, "\nCancel batch job %s ? (Y/N/A) : ", name);
  FlushOutput();
  for (;;) {
    const int key = os::ReadKey();
    if (key < 0) {
      // No keyboard to ask: cancel everything rather than loop.
      PrintTo(os::kStdErr, "\n");
      return 'A';
    }
    const int k = (key < 256) ? std::toupper(key) : key;
    const bool printable = k >= 32 && k < 256;
    if (printable) {
      const char c = static_cast<char>(k);
      PutString(os::kStdErr, std::string_view(&c, 1));
    }
    if (k == 'Y' || k == 'N' || k == 'A') {
      PutString(os::kStdErr, "\n");
      return k;
    }
    if (printable) PutString(os::kStdErr, "\b \b");
    ErrorBeep();
  }
}

// Runs an ON ERROR / ON ERRORMSG handler's line. Errors inside it are reported
// as usual: were the handler still set, a failing handler would run itself
// again for ever.
int RunErrorHandler(BatchFrame& frame, std::string_view line) {
  std::optional<std::string> onError = std::move(frame.onError), onErrorMsg = std::move(frame.onErrorMsg);
  frame.onError.reset();
  frame.onErrorMsg.reset();
  const unsigned changes = frame.handlerChanges;
  const std::uint32_t serial = frame.serial;
  const auto restore = [&] {
    // An ON command inside the handler decides for itself; a frame that another
    // file replaced (a chained start) keeps its own handlers.
    if (frame.serial != serial || frame.handlerChanges != changes) return;
    frame.onError = std::move(onError);
    frame.onErrorMsg = std::move(onErrorMsg);
  };
  try {
    const int rc = ProcessLine(line, false);
    restore();
    return rc;
  } catch (...) {
    restore();
    throw;
  }
}

// Ends the current frame and every outer one; BreakPending stays set so that
// no outer line loop goes on.
void EndEveryBatchFile(BatchState& state) {
  for (int i = 0; i <= state.level; ++i) BatchFrames()[static_cast<std::size_t>(i)].position = -1;
  state.interrupts |= kBreakPending;
  state.flowState = 0;
}

}  // namespace

int StartBatch(int argc, char** argv) {
  if (argc < 1 || !argv || !argv[0]) return 2;
  std::vector<std::string> args;
  for (int i = 1; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
  return StartBatch(argv[0], argv[0], args);
}

int StartBatch(std::string_view path, std::string_view nameAsWritten, const std::vector<std::string>& arguments) {
  BatchState& state = Batch();
  // A REXX script's host command has no batch line loop that would go on with
  // a chained file: a batch file it starts by name runs nested, as from the prompt.
  if (state.startMode == 0 && BatchRunning() && (CurrentFrame().flags & kFrameRexx)) state.startMode = kStartNested;
  // A chained start takes the place of the running file, so only a nested one can exceed the limit.
  const bool chained = state.startMode == 0 && BatchRunning();
  if (!chained && state.level >= kMaxBatchLevels - 1) return ReportError(kBatchNestingLimit);
  const std::uint16_t echo = BatchRunning() ? CurrentFrame().echo : Options().BatchEcho;
  if (state.startMode == 0) {
    if (BatchRunning())
      EndBatch();
    else
      state.startMode = kStartNested;
  }
  CloseBatchFile();
  HoldBreak();
  ++state.level;
  BatchFrame& frame = CurrentFrame();
  static std::uint32_t serials = 0;
  frame = BatchFrame{};
  frame.serial = ++serials;
  frame.handle = -1;
  const std::optional<std::string> full = MakeFullPath(path, true);
  frame.name = full ? *full : std::string(path);
  frame.args.push_back(Upper(nameAsWritten));
  for (const std::string& a : arguments) frame.args.push_back(a);
  frame.echo = echo;
  ArmBreak();

  if (EndsWithBtm(frame.name)) {
    const int rc = LoadBatchImage();
    if (rc != 0 || (state.interrupts & kBreakPending)) {
      EndBatch();
      state.startMode = 0;
      return (state.interrupts & kBreakPending) ? 3 : 2;
    }
  }
  const std::uint16_t mode = state.startMode;
  const std::uint32_t savedFlow = state.flowState;
  state.flowState = 0;
  if (mode == 0) return LineAbandoned;

  int result = 0;
  state.startMode = 0;
  if (mode & kStartRexx) {
    frame.flags |= kFrameRexx;
    result = RunRexxScript();
    frame.flags &= static_cast<std::uint8_t>(~kFrameRexx);
    TheShell().errorLevel = result;
  } else {
    if ((mode & kStartQuiet) && !(frame.echo & 2)) frame.echo = 0;
    result = RunBatchLines();
    if (result == 0) result = CurrentFrame().exitCode;
  }
  EndBatch();
  state.flowState = savedFlow;
  return result;
}

void EndBatch() {
  BatchState& state = Batch();
  if (state.level < 0) return;
  HoldBreak();
  BatchFrame& frame = CurrentFrame();
  if (frame.savedEnvironment) RestoreLocalState(frame);
  if (frame.handle >= 0 && frame.handle != kMemoryImageHandle) os::CloseHandle(frame.handle);
  const bool hadTitle = frame.title.has_value();
  frame = BatchFrame{};
  --state.level;
  if (hadTitle) SetWindowTitle();
  ArmBreak();
}

int RunBatchLines() {
  BatchState& state = Batch();
  int result = 0;
  std::string& line = BatchLineBuffer();
  while (BatchRunning() && CurrentFrame().position != -1) {
    try {
      BatchFrame& frame = CurrentFrame();
      bool haveLine = false, errorHandler = false;
      if (state.interrupts & kCancelAllPending) {
        EndEveryBatchFile(state);
        result = 3;
        break;
      }
      if (state.interrupts & kErrorHandlerPending) {
        state.interrupts = 0;
        const std::optional<std::string>& handler = frame.onError ? frame.onError : frame.onErrorMsg;
        if (handler) {
          line = *handler;
          haveLine = errorHandler = true;
        }
      } else if (state.interrupts & kBreakPending) {
        state.interrupts = 0;
        if (frame.onBreak) {
          line = *frame.onBreak;
          haveLine = true;
        } else {
          const int answer = AskCancelBatch(frame.name);
          state.interrupts = 0;
          if (answer == 'A') {
            EndEveryBatchFile(state);
            result = 3;
            break;
          }
          if (answer == 'Y') {
            frame.position = -1;
            result = 3;
            state.flowState = 0;
            break;
          }
        }
      }
      if (!haveLine) {
        // Reading a line never waits, so the signals stay as they are until the
        // command-line processor arms them for the line's first command.
        if (!ReopenBatchFile()) break;
        bool tooLong = false;
        if (ReadBatchLine(line, kBatchLineMax, &tooLong) == 0) break;
        ++frame.line;
        // A first line "#!/usr/bin/env kesh" is for the system's program start.
        if (frame.line == 1 && line.starts_with("#!")) continue;
        if (tooLong) {
          // Nothing of a line that does not fit runs; the next line does.
          NoteStatus(ReportError(kCommandLineTooLong));
          continue;
        }
      }
      const int rc = errorHandler ? RunErrorHandler(frame, line) : ProcessLine(line, false);
      if (rc == BlockExit) {
        TheShell().lastResult = 0;
        break;
      }
      result = 0;
    } catch (const BreakUnwind&) {
      // The flags stay set; the next pass of the loop acts on them.
    }
  }
  if (state.interrupts & kBreakPending) result = 3;
  CloseBatchFile();
  HoldBreak();
  return result;
}

void RunPendingErrorHandler() {
  if (BatchRunning() && (Batch().interrupts & kErrorHandlerPending)) CancelChild();
}

}  // namespace kesh
