// ON BREAK|ERROR|ERRORMSG [command]: the frame's handlers.
#include <string>

#include "batch/batch_internal.h"
#include "core/messages.h"

namespace kesh {

// Picks one of the current frame's three handler slots by the first word and stores the rest of
// the text there, for RunBatchLines to run when the matching interrupt is pending.
int CmdOn(int argc, char** argv) {
  const std::string text = ArgumentText(argc, argv);
  const std::size_t start = text.find_first_not_of(" \t,");
  if (start == std::string::npos) return ShowUsage(UsageText("ON"));
  std::size_t end = text.find_first_of(" \t,", start);
  if (end == std::string::npos) end = text.size();
  const std::string_view word = std::string_view(text).substr(start, end - start);
  BatchFrame& frame = CurrentFrame();
  std::optional<std::string>* handler = nullptr;
  if (EqualNoCase(word, "BREAK"))
    handler = &frame.onBreak;
  else if (EqualNoCase(word, "ERROR"))
    handler = &frame.onError;
  else if (EqualNoCase(word, "ERRORMSG"))
    handler = &frame.onErrorMsg;
  else
    return ShowUsage(UsageText("ON"));
  std::string command = text.substr(end);
  const std::size_t first = command.find_first_not_of(" \t");
  command.erase(0, first == std::string::npos ? command.size() : first);
  while (!command.empty() && (command.back() == ' ' || command.back() == '\t')) command.pop_back();
  // The host has no hard-error pop-ups to switch off; the handler text is all.
  ++frame.handlerChanges;
  // No command clears the slot: after a bare ON BREAK, a break asks the "Cancel batch job"
  // question again. The count raised above keeps RunErrorHandler from putting the old handlers
  // back over a change made inside a handler.
  if (command.empty())
    handler->reset();
  else
    *handler = command;
  return 0;
}

}  // namespace kesh
