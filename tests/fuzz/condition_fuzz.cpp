// Fuzzes the condition reader of IF, IFF and DO WHILE: any text gives 1, 0 or
// -1 (variables are not expanded), mode 1 only ever shortens the text to the command after the condition,
// and the trackers never leave their FlowState fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "batch/batch.h"
#include "config/options.h"
#include "core/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // No variable functions: some of them run commands.
  kesh::Options().ExpansionFlags |= kesh::kNoVariables;
  for (int mode : {0, 1}) {
    std::string text = input;
    const int r = kesh::EvaluateCondition(text, mode);
    if (r < -1 || r > 1) __builtin_trap();
    if (text.size() > input.size()) __builtin_trap();
    // The scanner rewrites "%=" to the escape character, so only then may the
    // rest differ from the input's tail.
    const bool rewrites = input.find("%=") != std::string::npos;
    if (mode == 1 && r >= 0 && !rewrites && input.compare(input.size() - text.size(), text.size(), text) != 0)
      __builtin_trap();
  }
  // The trackers over the words of the input, as commands.
  kesh::Batch() = kesh::BatchState{};
  std::size_t i = 0;
  while (i < input.size()) {
    const std::size_t end = std::min(input.find(' ', i), input.size());
    std::string command = input.substr(i);
    const std::string word = input.substr(i, end - i);
    if (kesh::TrackIff(word, command) == 0) {
      const int d = kesh::TrackDo(word);
      if (d != 0 && d != 1 && d != kesh::BlockExit) __builtin_trap();
    }
    if (kesh::Batch().flowState >> 28) __builtin_trap();
    if (command.size() > input.size() - i + 1) __builtin_trap();
    i = end + 1;
  }
  kesh::Batch() = kesh::BatchState{};
  return 0;
}
