// DRAWHLINE and DRAWVLINE row col len style colour: a line that joins the line
// characters it meets.
#include <string>

#include "core/commands.h"
#include "core/messages.h"
#include "screen/box_drawing.h"
#include "screen/screen_args.h"
#include "text/ascii.h"
#include "text/command_text.h"

namespace kesh {

int CmdDrawLine(int argc, char** argv) {
  constexpr std::string_view kUsage = "row col len style #";
  const std::string all = ArgumentText(argc, argv);
  std::string_view text = all;
  int row = 0, column = 0, length = 0, style = 0;
  if (!ReadNumber(text, row) || !ReadNumber(text, column) || !ReadNumber(text, length) || !ReadNumber(text, style))
    return ShowUsage(kUsage);
  const int colour = ReadColour(text);
  if (colour < 0 || !ValidScreenPosition(row, column)) return ShowUsage(kUsage);
  const std::string_view name = argv[0];
  const bool vertical = name.size() > 4 && UpperAscii(name[4]) == 'V';
  DrawLine(row, column, length, style, vertical, static_cast<std::uint8_t>(colour), true);
  return 0;
}

}  // namespace kesh
