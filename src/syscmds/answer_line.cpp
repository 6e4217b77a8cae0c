#include "syscmds/answer_line.h"

#include "core/commands.h"
#include "core/format.h"
#include "editor/editor.h"
#include "os/console.h"
#include "os/files.h"

namespace kesh {

bool ReadAnswerLine(std::string& line, std::size_t max) {
  line.clear();
  FlushOutput();
  if (os::IsConsole(os::kStdIn)) return EditLine(line, max, kEditPlainInput) >= 0;
  const bool read = ReadLine(os::kStdIn, line, max, false) > 0;
  // The answer was not echoed: end the question's line.
  NewLine();
  return read;
}

}  // namespace kesh
