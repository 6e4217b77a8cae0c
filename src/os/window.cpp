#include "os/window.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "os/console.h"
#include "os/process.h"
#include "os/terminal.h"

namespace kesh::os {
namespace {

bool InTmux() { return std::getenv("TMUX") != nullptr; }

// Runs tmux with the arguments, aimed at this shell's pane; waits for it.
void RunTmux(std::vector<std::string> args) {
  StartRequest request;
  request.program = "/usr/bin/tmux";
  request.argv = {"tmux"};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  for (char** e = environ; *e; ++e) request.environment.emplace_back(*e);
  ProcessId pid = 0;
  if (StartProcess(request, pid) == 0) WaitProcess(pid, false, false);
}

std::string Pane() {
  const char* pane = std::getenv("TMUX_PANE");
  return pane ? pane : "";
}

}  // namespace

bool InWindowedSession() {
  if (InTmux()) return true;
  const char* term = std::getenv("TERM");
  if (term && std::string_view(term) == "linux") return false;
  return ConsoleIsTerminal();
}

void ApplyWindowOp(WindowOp op) {
  // A tmux window has no size of its own to change.
  if (InTmux()) return;
  switch (op) {
    case WindowOp::Minimize: TerminalWrite("\x1b[2t"); break;
    case WindowOp::Maximize: TerminalWrite("\x1b[9;1t"); break;
    case WindowOp::Restore: TerminalWrite("\x1b[9;0t\x1b[1t"); break;
  }
}

void PlaceWindow(int x, int y, int width, int height) {
  if (InTmux()) return;
  // Restored first (a maximized or iconified window would ignore the new
  // place or return to its old one), then moved, sized and raised.
  TerminalWrite("\x1b[9;0t\x1b[1t\x1b[3;" + std::to_string(x) + ";" + std::to_string(y) + "t\x1b[4;" +
                std::to_string(height) + ";" + std::to_string(width) + "t\x1b[5t");
}

void SetWindowName(std::string_view title) {
  if (InTmux()) {
    RunTmux({"rename-window", "-t", Pane(), std::string(title)});
    return;
  }
  SetTerminalTitle(title);
}

}  // namespace kesh::os
