// KEYS: switches the line editor and the history on or off, or lists the history.
#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "lists/command_args.h"
#include "lists/lists.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[ON | OFF | LIST]";
// HistMin while KEYS is off: no line is long enough to be stored.
constexpr std::uint16_t kKeysOffHistMin = 1024;

}  // namespace

int CmdKeys(int argc, char** argv) {
  const std::string args = ArgumentText(argc, argv);
  const std::string_view word = TrimBlanks(args);
  SessionOptions& options = Options();
  if (word.empty()) {
    Print("%s is %s\n", "KEYS", options.HistMin < kKeysOffHistMin ? "ON" : "OFF");
    return 0;
  }
  if (EqualNoCase(word, "ON") || EqualNoCase(word, "OFF")) {
    const bool on = EqualNoCase(word, "ON");
    options.HistMin = on ? 0 : kKeysOffHistMin;
    options.LineInput = on ? 0 : 1;
    return SetEnvVar(on ? "KEYS=ON" : "KEYS=OFF") == 0 ? 0 : 2;
  }
  if (EqualNoCase(word, "LIST")) {
    unsigned number = 0;
    for (std::string_view entry : ListEntriesCopy(HistoryList())) Print("%5u: %Fs\n", ++number, entry);
    return 0;
  }
  return ShowUsage(kUsage);
}

}  // namespace kesh
