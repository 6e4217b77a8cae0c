// The window title, through the terminal's title (the only window function here).
#include "batch/batch.h"
#include "core/shell.h"
#include "core/startup.h"
#include "os/console.h"

namespace kesh {
namespace {

constexpr std::size_t kTitleMax = 60;
constexpr std::size_t kProgramTitleMax = 32;

}  // namespace

void SetWindowTitle(std::string_view title, std::string_view program) {
  Shell& sh = TheShell();
  if (sh.transient || !os::ConsoleIsTerminal()) return;
  std::string next;
  if (!title.empty()) {
    // The title ends before its first dot or after 32 characters, whichever comes first; without a
    // dot, find gives npos and the limit wins.
    next = std::string(title.substr(0, std::min(title.find('.'), kProgramTitleMax)));
  } else if (sh.windowTitle.empty()) {
    next = sh.process.processType == 0 ? "KESH/16 Full Screen" : "KESH/16 Window";
    // Remembering the default makes windowTitle non-empty, so later calls without a title take one
    // of the branches below.
    sh.windowTitle = next.substr(0, kTitleMax);
  } else if (BatchRunning() && CurrentFrame().title) {
    next = *CurrentFrame().title;
  } else {
    next = sh.windowTitle;
  }
  // A program name replaces the title for this call only; windowTitle keeps its value.
  os::SetTerminalTitle(program.empty() ? next : program);
}

}  // namespace kesh
