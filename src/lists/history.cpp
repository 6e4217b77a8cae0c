// HISTORY: lists, adds to, empties or reads the command history.
#include "lists/history.h"

#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "lists/command_args.h"
#include "lists/list_file.h"
#include "lists/lists.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/AFP /R ?]";
constexpr std::uint32_t kSwitchA = 0x1, kSwitchF = 0x2, kSwitchP = 0x4, kSwitchR = 0x8;
constexpr std::size_t kHistoryFileLine = 1023;

}  // namespace

int CmdHistory(int argc, char** argv) {
  ResetPaging();
  std::string args = ArgumentText(argc, argv);
  std::uint32_t switches = 0;
  if (ParseSwitches(args, "AFPR", switches, true) != 0) return ShowUsage(kUsage);
  const std::string_view text = TrimBlanks(args);
  // Text is accepted only beside /A or /R, so "/F abc" shows the usage and clears nothing.
  if (!text.empty() && (switches & (kSwitchA | kSwitchR)) == 0) return ShowUsage(kUsage);
  // The switches are tested in the order F, A, R, and the first one found ends the command.
  if (switches & kSwitchF) {
    ListClear(HistoryList());
    RecallPosition() = kNoEntry;
    return 0;
  }
  if (switches & kSwitchA) {
    // AddToHistory refuses every line while a recall position is set, so it is cleared first; /R
    // does the same before its file.
    RecallPosition() = kNoEntry;
    if (!text.empty()) AddToHistory(text);
    return 0;
  }
  if (switches & kSwitchR) {
    const std::string name = NthArg(text, 0);
    if (name.empty()) return ShowUsage(kUsage);
    RecallPosition() = kNoEntry;
    return ReadListFile(name, kHistoryFileLine, [](std::string line) {
      AddToHistory(line);
      // Zero keeps ReadListFile going, even when AddToHistory left the line out.
      return 0;
    });
  }
  if (switches & kSwitchP) SetPageLength(ScreenPageLength());
  for (std::string_view entry : ListEntriesCopy(HistoryList())) {
    PutString(entry);
    NewLine();
    PageLine();
  }
  return 0;
}

}  // namespace kesh
