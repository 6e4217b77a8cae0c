// Y: copy standard input to standard output, then type the files given.
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "filecmds/paged_lines.h"
#include "text/command_text.h"

namespace kesh {

int CmdY(int argc, char** argv) {
  {
    InputLines input;
    std::string line;
    while (input.Next(line)) {
      PutString(line);
      NewLine();
    }
  }
  if (ArgumentText(argc, argv).empty()) return 0;
  return CmdType(argc, argv);
}

}  // namespace kesh
