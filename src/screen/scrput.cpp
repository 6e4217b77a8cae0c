// SCRPUT and VSCRPUT row col colour text: coloured text written to the right
// or downwards, the cursor left where it is.
#include <string>

#include "core/commands.h"
#include "core/messages.h"
#include "core/shell.h"
#include "expand/expand.h"
#include "os/console.h"
#include "screen/box_drawing.h"
#include "screen/screen_args.h"
#include "text/ascii.h"

namespace kesh {

int CmdScrPut(int argc, char** argv) {
  constexpr std::string_view kUsage = "row col # text";
  std::string_view rest = TheShell().argumentText;
  int row = 0, column = 0;
  if (argc < 6 || !ReadPosition(rest, row, column)) return ShowUsage(kUsage);
  const int colour = ReadColour(rest);
  if (colour < 0 || !ValidScreenPosition(row, column)) return ShowUsage(kUsage);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  std::string text(rest);
  TranslateEscapes(text);
  const auto attribute = static_cast<std::uint8_t>(colour);
  if (UpperAscii(argv[0][0]) != 'V') {
    os::WriteCells(row, column, text, attribute);
    return 0;
  }
  // One character (a whole UTF-8 sequence) per row, down to the last row.
  for (std::size_t i = 0; i < text.size() && row <= ScreenLastRow(); ++row) {
    std::size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
    os::WriteCells(row, column, text.substr(i, length), attribute);
    i += length;
  }
  return 0;
}

}  // namespace kesh
