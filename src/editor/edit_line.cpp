// EditLine: one edited line from the console, or from any key source onto
// any screen.
#include "editor/editor.h"
#include "editor/line_editor.h"

namespace kesh {

int EditLine(KeySource& keys, ScreenSink& screen, std::string& line, std::size_t max, unsigned flags) {
  LineEditor editor(keys, screen, line, max, flags);
  return editor.Run();
}

int EditLine(std::string& line, std::size_t max, unsigned flags) {
  ConsoleIo io = MakeConsoleIo();
  return EditLine(*io.keys, *io.screen, line, max, flags);
}

}  // namespace kesh
