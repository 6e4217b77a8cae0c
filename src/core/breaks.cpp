// Ctrl+C, Ctrl+Break, the kill signal and the terminal going away. The os
// layer's handlers only record the signal; BreakCheck acts on it at a safe
// point and unwinds to the innermost RestartPoint (a catch of BreakUnwind).
#include "core/forked_state.h"
#include "core/breaks.h"

#include "batch/batch.h"
#include "config/options.h"
#include "core/format.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "os/console.h"
#include "os/files.h"
#include "os/process.h"
#include "os/signals.h"

namespace kesh {
namespace {

struct BreakState {
  bool held = false;
  std::int64_t runningChild = 0;
  std::int64_t pipeChild = 0;
  int openFile = -1;
  int deferredSignal = 0;
  bool programCancelled = false;  // the deferred break ended a program
};

BreakState& State() {
  static BreakState state;
  return state;
}

// What every way of ending at once does first: the children go, the output
// still held goes out and the shared lists are let go.
void StopEverything() {
  HoldBreak();
  BreakState& s = State();
  os::KillProcessTree(s.pipeChild);
  os::KillProcessTree(s.runningChild);
  FlushOutput();
  ReleasePipeSegments();
  ReleaseLists(true);  // the process ends next
}

[[noreturn]] void EndShell(int code) {
  StopEverything();
  os::RestoreTerminal();
  os::EndProcessNow(code);
}

// The receiving side of a pipe that meets Ctrl+C or Ctrl+Break: the shell
// that started the pipe reports it and cancels the line, so this copy ends
// quietly, by the same signal, and that shell learns of it from the way it ended.
[[noreturn]] void EndPipeChild(os::BreakSignal which) {
  StopEverything();
  os::EndByBreakSignal(which);
}

}  // namespace

void ForgetBreakState() { State() = BreakState{}; }

void EndAfterHangUp() { EndShell(129); }

void EndAfterClosedOutput() {
  StopEverything();
  os::RestoreTerminal();
  os::EndByWriteSignal();
}

void HoldBreak() {
  State().held = true;
  os::BlockBreakSignals();
}

void ArmBreak() {
  // The handler is routed again each time, which also ends a start-up /S.
  os::BlockBreakSignals();
  os::IgnoreBreakSignals(false);
  State().held = false;
  os::UnblockBreakSignals();
}

void BreakCheck() {
  if (State().held || !os::SignalPending()) return;
  const os::BreakSignal which = os::TakePendingSignal();
  switch (which) {
    case os::BreakSignal::None: return;
    case os::BreakSignal::Kill: EndShell(3);
    case os::BreakSignal::Hangup: EndShell(129);
    case os::BreakSignal::CtrlC:
    case os::BreakSignal::CtrlBreak:
      if (TheShell().isPipeChild) EndPipeChild(which);
      break;
  }
  State().deferredSignal = 0;
  HoldBreak();
  FlushOutput();
  // The terminal may have shown the "^C" already (cooked modes).
  os::ConsoleWrite(os::TerminalEchoesInterrupt() ? "\r\n" : "^C\r\n");
  Batch().interrupts |= kBreakPending;
  if (!BatchRunning()) Batch().flowState = 0;
  CancelChild();
}

void DeferBreak(int signal) {
  if (!State().deferredSignal) State().deferredSignal = signal;
  State().programCancelled = true;
}

void ActOnDeferredBreak() {
  const int signal = State().deferredSignal;
  State().deferredSignal = 0;
  if (signal && os::PassOnBreak(signal)) BreakCheck();
  State().programCancelled = false;  // breaks were held: nothing was cancelled
}

void CancelChild() {
  BreakState& s = State();
  TheShell().commaDelimits = true;
  if (s.pipeChild) {
    os::KillProcessTree(s.pipeChild);
    s.pipeChild = 0;
  }
  if (s.runningChild || s.programCancelled) {
    os::KillProcessTree(s.runningChild);
    s.runningChild = 0;
    s.programCancelled = false;
    os::ConsoleWrite("External process cancelled by a Ctrl+Break or another process\r\n");
  }
  const SessionOptions& o = Options();
  os::SetCursorShape(o.EditMode ? o.CursorIns : o.CursorOver);
  if (s.openFile > 0) {
    os::CloseHandle(s.openFile);
    s.openFile = -1;
  }
  throw BreakUnwind{};
}

void SetRunningChild(std::int64_t pid) { State().runningChild = pid; }
void SetPipeChild(std::int64_t pid) { State().pipeChild = pid; }
void SetOpenFileSlot(int handle) { State().openFile = handle; }

}  // namespace kesh
