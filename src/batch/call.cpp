// CALL [/Q] command: runs a batch file nested, returning here afterwards.
#include <string>

#include "batch/batch_internal.h"
#include "core/commands.h"
#include "core/messages.h"

namespace kesh {

int CmdCall(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  if (text.find_first_not_of(" \t,") == std::string::npos) return ShowUsage(UsageText("CALL"));
  BatchState& state = Batch();
  state.startMode = kStartNested;
  // The first word that is exactly /Q goes, with the blanks after it.
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (EqualNoCase(std::string_view(text).substr(i, j - i), "/Q")) {
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
      text.erase(i, j - i);
      state.startMode = kStartNested | kStartQuiet;
      break;
    }
    i = j;
  }
  const int result = ProcessLine(text, false);
  state.startMode = 0;
  return result;
}

}  // namespace kesh
