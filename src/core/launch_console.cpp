// The console is handed to the programs of a line when the first one starts
// and taken back when the last one (pipe children included) has ended, so
// the shell never reads or sets terminal modes while a program owns them.
#include "core/forked_state.h"
#include "core/launch.h"
#include "core/shell.h"
#include "os/console.h"
#include "os/process.h"

namespace kesh {

namespace {

int& Outstanding() {
  static int count = 0;
  return count;
}

}  // namespace

void ForgetConsoleHandOver() { Outstanding() = 0; }

void HandOverConsole() {
  // A pipe's child shell shares the terminal with the line; it leaves the
  // modes to the shell that owns it.
  if (Outstanding()++ == 0 && !TheShell().isPipeChild) os::SuspendConsole();
}

void TakeBackConsole() {
  if (Outstanding() == 0 || --Outstanding() > 0) return;
  os::ReclaimTerminal();
  if (!TheShell().isPipeChild) os::ResumeConsole();
}

}  // namespace kesh
