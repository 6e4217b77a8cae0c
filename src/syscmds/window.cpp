// WINDOW: minimize, maximize, restore, place or name the shell's own window.
#include <cstdio>
#include <string>

#include "core/commands.h"
#include "core/messages.h"
#include "core/shell.h"
#include "os/window.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {
namespace {

// A leading quote selects the title branch; anything else is read as one upper-cased word naming a
// window operation or a position. Missing arguments show the usage even outside a windowed
// session, while everything else needs one.
constexpr std::string_view kUsage = "MIN | MAX | POS=lx,ly,lcx,lcy | RESTORE | \"title\"";
constexpr std::size_t kTitleMax = 60;

}  // namespace

int CmdWindow(int argc, char** argv) {
  const std::string args = ArgumentText(argc, argv);
  const std::size_t at = args.find_first_not_of(" \t");
  if (at == std::string::npos) return ShowUsage(kUsage);
  if (!os::InWindowedSession()) return ReportError(kNotWindowedSession);
  const std::string rest = args.substr(at);
  if (rest[0] == '"') {
    const std::size_t close = rest.find('"', 1);
    // The closing quote is optional: "abc" with both quotes has its close at 4, giving length 3,
    // and without it the size 4 gives the same 3.
    std::string title = rest.substr(1, (close == std::string::npos ? rest.size() : close) - 1);
    title.resize(std::min(title.size(), kTitleMax));
    TheShell().windowTitle = title;
    os::SetWindowName(title);
    return 0;
  }
  // The first word up to a blank: "POS=x,y,cx,cy" holds commas, which would
  // end an argument.
  const std::string word = UpperCopy(rest.substr(0, rest.find_first_of(" \t")));
  if (word == "MIN") {
    os::ApplyWindowOp(os::WindowOp::Minimize);
  } else if (word == "MAX") {
    // Any word beginning with RES restores the window.
    os::ApplyWindowOp(os::WindowOp::Maximize);
  } else if (word.starts_with("RES")) {
    os::ApplyWindowOp(os::WindowOp::Restore);
  } else if (word.starts_with("POS=")) {
    int x = 0, y = 0, width = 0, height = 0;
    // The offset 4 skips "POS=". Fewer than four numbers show the usage; negative ones are
    // accepted.
    if (std::sscanf(word.c_str() + 4, "%d,%d,%d,%d", &x, &y, &width, &height) != 4) return ShowUsage(kUsage);
    os::PlaceWindow(x, y, width, height);
  } else {
    return ShowUsage(kUsage);
  }
  return 0;
}

}  // namespace kesh
