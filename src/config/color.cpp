// COLOR colours [BORDER bc]: sets the screen colours for the text that follows.
#include "config/colours.h"
#include "text/command_text.h"
#include "core/commands.h"
#include "core/messages.h"

namespace kesh {

// The colour form shared with CLS: 0, or 1 after the usage was shown.
int SetColoursFromText(std::string_view text) {
  const int attribute = ParseColourWithBorder(text, true);
  if (attribute < 0) return ShowUsage("# [BORDER bc]");
  AnsiColour(attribute);
  return 0;
}

int CmdColor(int argc, char** argv) {
  if (argc < 3) return ShowUsage("# [BORDER bc]");
  return SetColoursFromText(ArgumentText(argc, argv));
}

}  // namespace kesh
