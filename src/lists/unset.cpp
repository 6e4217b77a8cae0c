// UNSET and UNALIAS: one handler, told apart by the name it was invoked by.
#include "core/commands.h"
#include "core/messages.h"
#include "core/shell.h"
#include "lists/command_args.h"
#include "lists/lists.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/Q] name...";
constexpr std::uint32_t kSwitchQ = 0x2;

}  // namespace

int CmdUnset(int argc, char** argv) {
  const bool environment = EqualNoCase(TheShell().currentCommandName, "UNSET");
  StringList& list = environment ? MasterEnvList() : AliasList();
  std::string args = ArgumentText(argc, argv);
  std::uint32_t switches = 0;
  if (ParseSwitches(args, "MQ", switches, true) != 0 || TrimBlanks(args).empty()) return ShowUsage(kUsage);
  int result = 0;
  for (int i = 0;; ++i) {
    std::string name = NthArg(args, i);
    if (name.empty()) break;
    // The whole list goes at once and the loop ends, so names after "*" are never looked at, while
    // a failure noted for an earlier name still counts.
    if (name == "*") {
      ListClear(list);
      break;
    }
    name = name.substr(0, name.find('='));
    if (ListLookupCopy(list, name)) {
      // The name has no "=" left, so ListSet sees an empty value and deletes the entry: "FOO"
      // removes "FOO=bar".
      if (ListSet(list, name) != 0) result = 2;
      continue;
    }
    if (!(switches & kSwitchQ)) ReportError(environment ? kNotInEnvironment : kNotAnAlias, name);
    // /Q silences only the message; a missing name still gives 2.
    result = 2;
  }
  return result;
}

}  // namespace kesh
