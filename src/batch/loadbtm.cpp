// LOADBTM [ON | OFF]: holds the running batch file in memory or reads it from disk.
#include <string>

#include "batch/batch_internal.h"
#include "core/format.h"
#include "core/messages.h"

namespace kesh {

// Shows or switches whether the current batch frame runs from a memory image, a state held in
// frame.handle alone, with LoadBatchImage doing the work for ON.
int CmdLoadBtm(int argc, char** argv) {
  BatchFrame& frame = CurrentFrame();
  std::string word = (argc > 1 && argv[1]) ? std::string(argv[1]) : std::string();
  const std::size_t start = word.find_first_not_of(" \t");
  word.erase(0, start == std::string::npos ? word.size() : start);
  if (word.empty()) {
    Print("LOADBTM is %s\n", frame.handle == kMemoryImageHandle ? "ON" : "OFF");
    return 0;
  }
  if (EqualNoCase(word, "ON")) {
    if (frame.handle == kMemoryImageHandle) return 0;
    return LoadBatchImage();
  }
  if (EqualNoCase(word, "OFF")) {
    // A compressed file stays in memory, though the command still returns 0. Otherwise the labels
    // go with the image, and -1 is the handle a new frame starts with.
    if (frame.handle == kMemoryImageHandle && !(frame.flags & kFrameCompressed)) {
      frame.image.reset();
      frame.labels.clear();
      frame.labelsVersion.reset();
      frame.handle = -1;
    }
    return 0;
  }
  return ShowUsage(UsageText("LOADBTM"));
}

}  // namespace kesh
