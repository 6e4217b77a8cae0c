// SCREEN row col [text]: moves the cursor (a signed number is relative to
// where it is) and writes the text there without a line end.
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "os/console.h"
#include "screen/box_drawing.h"
#include "screen/screen_args.h"

namespace kesh {

int CmdScreen(int argc, char**) {
  constexpr std::string_view kUsage = "row col [text]";
  std::string_view text = TheShell().argumentText;
  int row = 0, column = 0;
  if (argc < 3 || !ReadPosition(text, row, column) || !ValidScreenPosition(row, column)) return ShowUsage(kUsage);
  FlushOutput();
  os::SetCursor(row, column);
  if (!text.empty()) text.remove_prefix(1);  // the separator before the text
  if (!text.empty()) PutString(os::kStdOut, text);
  return 0;
}

}  // namespace kesh
