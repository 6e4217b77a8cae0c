// CLS [colours]: clears the screen, in the given or the standard colours.
#include "config/colours.h"
#include "text/command_text.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "os/console.h"
#include "os/files.h"

namespace kesh {

int CmdCls(int argc, char** argv) {
  if (argc > 1) {
    if (const int result = SetColoursFromText(ArgumentText(argc, argv)); result != 0) return result;
  } else if (const std::uint16_t colours = Options().StdColors; colours != 0) {
    AnsiColour(colours & 0xFF);
    if ((colours >> 8) != 0xFF) SetBorderColour(colours >> 8);
  }
  Print("\033[2J");
  // The console this sequence was made for also puts the cursor home; a
  // terminal leaves it where it was.
  if (os::IsConsole(os::kStdOut)) {
    FlushOutput();
    os::SetCursor(0, 0);
  }
  return 0;
}

}  // namespace kesh
