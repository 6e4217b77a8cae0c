// GOTO [/I] label: goes on after the label line.
#include <string>

#include "batch/batch_internal.h"
#include "config/options.h"

namespace kesh {

int CmdGoto(int argc, char** argv) {
  std::string label = ArgumentText(argc, argv);
  const std::size_t start = label.find_first_not_of(" \t");
  label.erase(0, start == std::string::npos ? label.size() : start);
  bool keepFlow = false;
  if (label.size() >= 2 && label[0] == Options().SwitchChar && (label[1] == 'I' || label[1] == 'i') &&
      (label.size() == 2 || label[2] == ' ' || label[2] == '\t')) {
    keepFlow = true;
    label.erase(0, 2);
  }
  if (const int rc = FindLabel(label, true); rc != 0) return rc;
  if (keepFlow) return LineAbandoned;
  BatchState& state = Batch();
  const bool inLoop = flow::Field(flow::kDoDepth) != 0;
  state.flowState = 0;
  if (!inLoop) return LineAbandoned;
  // Every DO loop around this line ends (see CmdDo), not only the innermost.
  CurrentFrame().gotoPending = true;
  return BlockExit;
}

}  // namespace kesh
