// TEXT: writes the following lines unchanged up to ENDTEXT.
#include <string>

#include "batch/batch_internal.h"
#include "core/format.h"
#include "core/messages.h"

namespace kesh {

// Copies batch lines to the output by reading on from the running file, so the line loop resumes
// after ENDTEXT.
int CmdText(int, char**) {
  if (!ReopenBatchFile()) return BlockExit;
  BatchFrame& frame = CurrentFrame();
  std::string line;
  while (ReadBatchLine(line) != 0) {
    ++frame.line;
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos) {
      std::size_t end = line.find_first_of(" \t", start);
      if (end == std::string::npos) end = line.size();
      // Only the first word counts, in either case, so an indented "endtext" with more text behind
      // it also ends the block.
      if (EqualNoCase(std::string_view(line).substr(start, end - start), "ENDTEXT")) return 0;
    }
    Print("%s\n", line);
  }
  return ReportError(kMissingEndtext);
}

}  // namespace kesh
