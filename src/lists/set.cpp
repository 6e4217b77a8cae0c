// SET and ALIAS: one handler, told apart by the name it was invoked by.
#include "text/byte_set.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "lists/command_args.h"
#include "lists/list_file.h"
#include "lists/lists.h"
#include "os/console.h"
#include "os/files.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/PR ?] name=value";
constexpr std::uint32_t kSwitchP = 0x2, kSwitchR = 0x4;
constexpr std::size_t kListFileLine = 2047;

int ReadFiles(StringList& list, std::string_view args) {
  for (int i = 0;; ++i) {
    const std::string name = NthArg(args, i);
    if (name.empty()) return 0;
    if (int result =
            ReadListFile(name, kListFileLine, [&](std::string line) { return ListSet(list, std::move(line)); }))
      return result;
  }
}

// On the screen an entry that fills its last line exactly has moved the cursor
// to the next line already; elsewhere (a file, a pipe) every entry ends a line.
void PrintList(const StringList& list) {
  const std::size_t columns = os::IsConsole(os::kStdOut) ? static_cast<std::size_t>(os::ScreenColumns()) : 0;
  // A copy: another shell may change a shared list while it is printed.
  for (std::string_view entry : ListEntriesCopy(list)) {
    PutString(entry);
    if (columns == 0 || entry.empty() || entry.size() % columns != 0) NewLine();
    PageLine();
  }
}

bool HasBlank(std::string_view text) { return text.find_first_of(" \t") != std::string_view::npos; }

}  // namespace

int CmdSet(int argc, char** argv) {
  ResetPaging();
  const bool environment = EqualNoCase(TheShell().currentCommandName, "SET");
  // /M (the master environment) is the session environment itself.
  StringList& list = environment ? MasterEnvList() : AliasList();
  std::string args = ArgumentText(argc, argv);
  std::uint32_t switches = 0;
  // Text without the switch character, a back-quote or a "%" holds no switch,
  // and the switch reader would leave it exactly as it is.
  ByteSet switchMarks("`%");
  switchMarks.Add(Options().SwitchChar);
  const bool maySwitch = switchMarks.FindIn(args) != std::string::npos;
  if (maySwitch && ParseSwitches(args, "MPR", switches, true) != 0) return ShowUsage(kUsage);
  const std::string_view text = TrimBlanks(args);
  if (switches & kSwitchR) {
    if (text.empty()) return ShowUsage(kUsage);
    return ReadFiles(list, text);
  }
  if (switches & kSwitchP) SetPageLength(ScreenPageLength());
  if (text.empty()) {
    if (!environment && ListCopy(list).size() <= 1) return ReportError(kNoAliasesDefined);
    PrintList(list);
    return 0;
  }
  if (text.find('=') != std::string_view::npos || (!environment && HasBlank(text)))
    return ListSet(list, std::string(text));
  if (const auto value = ListLookupCopy(list, text)) {
    PutString(*value);
    NewLine();
    return 0;
  }
  return ReportError(environment ? kNotInEnvironment : kNotAnAlias, text);
}

}  // namespace kesh
