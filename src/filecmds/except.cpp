// EXCEPT: run a command while some files are hidden from it. The files get
// the hidden attribute first and lose it afterwards, also when the command
// fails or a break ends it. Linux programs do not look at the attribute: the
// shell's own wildcard expansion of their arguments leaves hidden files out,
// but a program that walks directories itself still sees them.
#include <functional>
#include <string>

#include "core/commands.h"
#include "core/messages.h"
#include "core/shell.h"
#include "expand/expand.h"
#include "filecmds/files.h"
#include "os/directory.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "(?...) ...";

// Calls change with the full name and attributes of every match of every
// name in the list. 0, or the first error change gave (after its report).
int ForEachMatch(std::string_view list, const RangeFilter& ranges, std::uint16_t flags, bool report,
                 const std::function<int(const std::string&, std::uint8_t)>& change) {
  int result = 0;
  for (int i = 0;; ++i) {
    const std::string name = NthArg(list, i);
    if (name.empty()) break;
    std::optional<std::string> full = MakeFullPath(name, true);
    if (!full) continue;
    FindContext context;
    context.ranges = ranges;
    std::string spec = *full, found;
    for (bool first = true; FindFile(first, spec, flags, context, &found); first = false) {
      const int rc = change(found, context.entry.attributes);
      if (rc != 0 && result == 0) result = report ? ReportError(rc, found) : 2;
    }
  }
  return result;
}

constexpr std::uint16_t kMatchFlags =
    kFindDirectories | kFindSkipDots | kFindApplyRanges | kFindPrivate | kFindQuiet | kFindKeepCase;

int Unhide(const std::string& list, const RangeFilter& ranges, bool report) {
  return ForEachMatch(list, ranges, kMatchFlags | kFindHidden | kFindSystem, report,
                      [](const std::string& name, std::uint8_t a) {
                        const auto visible = static_cast<std::uint8_t>(a & ~os::kAttrHidden);
                        return (a & os::kAttrHidden) ? os::WriteAttributes(name, visible) : 0;
                      });
}

// Clears the hidden attribute of every match, whether or not it was hidden
// before: at the end, or quietly when a break unwinds past EXCEPT (a report
// could itself unwind).
class Unhider {
 public:
  Unhider(const std::string& list, const RangeFilter& ranges) : list_(list), ranges_(ranges) {}
  ~Unhider() {
    if (!done_) Unhide(list_, ranges_, false);
  }
  Unhider(const Unhider&) = delete;
  Unhider& operator=(const Unhider&) = delete;
  int Finish() {
    done_ = true;
    return Unhide(list_, ranges_, true);
  }

 private:
  const std::string& list_;
  const RangeFilter& ranges_;
  bool done_ = false;
};

}  // namespace

int CmdExcept(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  RangeFilter ranges;
  if (ParseRanges(text, ranges, true) != 0) return 2;
  const std::size_t open = text.find_first_not_of(" \t");
  if (open == std::string::npos || text[open] != '(') return ShowUsage(kUsage);
  const long close = FindUnquoted(text, ")", "\"", open + 1);
  if (close < 0) return 2;
  if (static_cast<std::size_t>(close) >= text.size()) return ShowUsage(kUsage);
  std::string list = text.substr(open + 1, static_cast<std::size_t>(close) - open - 1);
  const std::size_t commandStart = text.find_first_not_of(" \t", static_cast<std::size_t>(close) + 1);
  if (commandStart == std::string::npos) return ShowUsage(kUsage);
  const std::string command = text.substr(commandStart);
  if (ExpandVariables(list, 0, kExpansionBufferMax) != 0) return 2;
  Unhider unhider(list, ranges);
  const int hidden = ForEachMatch(list, ranges, kMatchFlags, true, [](const std::string& name, std::uint8_t a) {
    return os::WriteAttributes(name, static_cast<std::uint8_t>(a | os::kAttrHidden));
  });
  const int result = hidden != 0 ? hidden : ProcessLine(command, false);
  const int restored = unhider.Finish();
  return result != 0 ? result : restored;
}

}  // namespace kesh
