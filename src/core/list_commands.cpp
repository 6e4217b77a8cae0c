// "?": the names of all enabled internal commands in table order.
#include <algorithm>
#include <string>

#include "core/commands.h"
#include "core/format.h"
#include "os/console.h"

namespace kesh {

int CmdListCommands(int, char**) {
  constexpr int kColumnWidth = 12;
  // A screen narrower than one column still gets one name per row; 80 columns give six.
  const int perRow = std::max(1, os::ScreenColumns() / kColumnWidth);
  int inRow = 0;
  for (int i = 0; i < static_cast<int>(Commands().size()); ++i) {
    if (CommandDisabled(i)) continue;
    std::string cell = CommandAt(i).name;
    // Pads short names and cuts longer ones to the column width.
    cell.resize(kColumnWidth, ' ');
    PutString(cell);
    if (++inRow == perRow) {
      NewLine();
      inRow = 0;
    }
  }
  // A full last row has already ended its line.
  if (inRow) NewLine();
  return 0;
}

}  // namespace kesh
