// Helpers shared by the batch commands.
#pragma once
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "core/shell.h"

namespace kesh {

// The argument text of a command that takes it whole: argv[1] runs to the end
// of the command when the command's arguments are not cut off (no T flag).
inline std::string ArgumentText(int argc, char** argv) {
  return (argc > 1 && argv && argv[1]) ? std::string(argv[1]) : std::string();
}
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// SETLOCAL and ENDLOCAL: environment, aliases and directory of the frame.
void SaveLocalState(BatchFrame& frame);
int RestoreLocalState(BatchFrame& frame);

}  // namespace kesh
