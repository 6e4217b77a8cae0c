// ESET: edits the value of a variable or an alias with the line editor.
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "editor/editor.h"
#include "lists/command_args.h"
#include "lists/lists.h"
#include "os/files.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/A] name...";
constexpr std::uint32_t kSwitchA = 0x1;
constexpr std::size_t kEditBuffer = 2047;

// Shows "name=" and lets the editor change the value; the whole text goes back
// through ListSet, so an emptied value deletes the entry.
int EditEntry(StringList& list, std::string_view entry) {
  const std::size_t eq = entry.find('=');
  const std::string prefix(entry.substr(0, eq + 1));
  std::string value(entry.substr(eq + 1));
  if (prefix.size() + value.size() > kEditBuffer) value.resize(kEditBuffer - prefix.size());
  PutString(prefix);
  FlushOutput();
  const std::size_t room = kEditBuffer - prefix.size();
  // Redirected input gives the new value as its next line.
  const bool read = os::IsConsole(os::kStdIn) ? EditLine(value, room, kEditKeepContents) >= 0
                                              : ReadLine(os::kStdIn, value, room, false) > 0;
  if (read && !os::IsConsole(os::kStdIn)) NewLine();
  if (!read) {  // nothing read: unchanged, and no success
    NewLine();
    return 2;
  }
  return ListSet(list, prefix + value) == 0 ? 0 : 2;
}

}  // namespace

int CmdEset(int argc, char** argv) {
  std::string args = ArgumentText(argc, argv);
  std::uint32_t switches = 0;
  if (ParseSwitches(args, "AM", switches, true) != 0 || TrimBlanks(args).empty()) return ShowUsage(kUsage);
  const bool aliasOnly = switches & kSwitchA;
  int result = 0;
  for (int i = 0;; ++i) {
    const std::string name = NthArg(args, i);
    if (name.empty()) break;
    StringList* where = nullptr;
    std::optional<std::string> entry;
    if (!aliasOnly && (entry = ListLookupEntryCopy(MasterEnvList(), name))) where = &MasterEnvList();
    if (!where && (entry = ListLookupEntryCopy(AliasList(), name))) where = &AliasList();
    if (!where) {
      ReportError(aliasOnly ? kNotAnAlias : kNotInEnvironment, name);
      result = 2;
      continue;
    }
    if (EditEntry(*where, *entry) != 0) result = 2;
  }
  return result;
}

}  // namespace kesh
