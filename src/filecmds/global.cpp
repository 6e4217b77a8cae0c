// GLOBAL: run a command in the current directory and in every directory
// below it, depth first. Links to directories are not followed (no loops);
// a directory that cannot be read is reported and the walk goes on.
#include <string>
#include <vector>

#include "batch/batch.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/shell.h"
#include "filecmds/files.h"
#include "os/paths.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/HIPQ] ...";
constexpr std::uint32_t kHidden = 1, kIgnore = 2, kPrompt = 4, kQuiet = 8;
constexpr int kEsc = 27;

// Puts the directory GLOBAL started in back: at the end with a report when
// it cannot, or quietly when a break unwinds past GLOBAL (a report could
// itself unwind).
class DirectoryRestorer {
 public:
  explicit DirectoryRestorer(std::string directory) : directory_(std::move(directory)) {}
  ~DirectoryRestorer() {
    if (done_) return;
    if (os::SetCurrentDirectory(directory_) == 0) os::SetCurrentDrive(directory_[0]);
  }
  DirectoryRestorer(const DirectoryRestorer&) = delete;
  DirectoryRestorer& operator=(const DirectoryRestorer&) = delete;
  int Finish() {
    done_ = true;
    return ChangeDirectory(directory_, true, false);
  }

 private:
  std::string directory_;
  bool done_ = false;
};

struct Walk {
  std::uint32_t switches = 0;
  std::string command;
  bool askNoMore = false;  // answered R
};

bool BatchEnded(int lastResult) {
  return lastResult == LineAbandoned || (BatchRunning() && CurrentFrame().position == -1);
}

// The subdirectories of a directory, in the order the search gives them.
std::vector<std::string> Subdirectories(const std::string& directory, bool hidden) {
  std::vector<std::string> found;
  std::string spec = AppendName(directory, "*");
  FindContext context;
  std::uint16_t flags = kFindOnlyDirectories | kFindQuiet | kFindPrivate | kFindKeepCase;
  if (hidden) flags |= kFindHidden | kFindSystem;
  for (bool first = true; FindFile(first, spec, flags, context, nullptr); first = false) {
    if (context.entry.link) continue;
    found.push_back(AppendName(directory, context.entry.name));
  }
  if (context.lastError != 0) ReportError(context.lastError, directory);
  return found;
}

int WalkDirectory(Walk& walk, const std::string& directory, int lastResult) {
  BreakCheck();
  if (BatchEnded(lastResult)) return lastResult;
  if (const int rc = ChangeDirectory(directory, true, false); rc != 0) return rc;
  bool run = true;
  if (!(walk.switches & kQuiet) || (walk.switches & kPrompt)) {
    Print("\nGLOBAL: %s", directory);
    if ((walk.switches & kPrompt) && !walk.askNoMore) {
      const int answer = AskYesNo("", true);
      // No answer (the input ended) runs nothing more, as Esc does.
      if (answer == kEsc || answer < 0) return 2;
      if (answer == 'N') run = false;
      if (answer == 'R') walk.askNoMore = true;
    } else {
      NewLine();
    }
  }
  int result = 0;
  if (run) {
    result = ProcessLine(walk.command, false);
    if (result == 3 || BatchEnded(result)) return result;
    if (result != 0 && !(walk.switches & kIgnore)) return result;
  }
  for (const std::string& sub : Subdirectories(directory, (walk.switches & kHidden) != 0)) {
    // With /I a walk below gives 0 unless it was ended (Esc, a break, a
    // directory it could not enter, the batch file ended).
    if (const int rc = WalkDirectory(walk, sub, result); rc != 0) return rc;
  }
  return (walk.switches & kIgnore) ? 0 : result;
}

}  // namespace

int CmdGlobal(int argc, char** argv) {
  const std::optional<std::string> start = CurrentDirectoryOf('\0', false);
  if (!start) return 2;
  Walk walk;
  std::string text = ArgumentText(argc, argv);
  if (ParseSwitches(text, "HIPQ", walk.switches, true) != 0) return ShowUsage(kUsage);
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return ShowUsage(kUsage);
  walk.command = text.substr(first);
  DirectoryRestorer restorer(*start);
  const int result = WalkDirectory(walk, *start, 0);
  const int back = restorer.Finish();
  return result != 0 ? result : back;
}

}  // namespace kesh
