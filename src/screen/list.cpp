// LIST: files, or piped input, in the full-screen viewer. Piped input is
// spooled into an unnamed temporary file as it arrives, so all of it can be
// viewed (not only the first window), while the keys come from the terminal.
#include <optional>
#include <string>
#include <vector>

#include "core/breaks.h"
#include "core/commands.h"
#include "core/messages.h"
#include "core/shell.h"
#include "filecmds/files.h"
#include "os/console.h"
#include "os/errors.h"
#include "os/files.h"
#include "screen/list_view.h"
#include "text/command_text.h"

namespace kesh {
namespace {

constexpr std::string_view kUsage = "[/A:-rhsda /HSWX] ?...";

// The whole of standard input copied into an unnamed file.
int SpoolInput(os::OwnedHandle& spool) {
  os::Handle raw = -1;
  if (const int rc = os::CreateUnnamedFile(raw); rc != 0) return rc;
  spool = os::OwnedHandle(raw);
  std::string block(65536, '\0');
  for (;;) {
    BreakCheck();
    std::size_t got = 0, written = 0;
    if (const int rc = os::ReadHandle(os::kStdIn, block.data(), block.size(), got); rc != 0) {
      if (rc == os::kErrorInterrupted) continue;
      return rc;
    }
    if (got == 0) return 0;
    if (const int rc = os::WriteHandle(spool.Get(), block.data(), got, written); rc != 0) return rc;
  }
}

// The alternate screen for as long as the viewer runs (also when a break unwinds).
struct FullScreen {
  FullScreen() {
    os::EnterAlternateScreen();
    os::EnterRawMode();
  }
  ~FullScreen() {
    os::LeaveRawMode();
    os::LeaveAlternateScreen();
  }
  FullScreen(const FullScreen&) = delete;
  FullScreen& operator=(const FullScreen&) = delete;
};

// Standard input back as it was when the viewer ends.
struct KeyboardBack {
  explicit KeyboardBack(int saved) : saved_(saved) {}
  ~KeyboardBack() { os::KeyboardBack(saved_); }
  KeyboardBack(const KeyboardBack&) = delete;
  KeyboardBack& operator=(const KeyboardBack&) = delete;
  int saved_;
};

// Every file the arguments name, in order; 2 when one matched nothing.
int CollectFiles(const std::string& text, const RangeFilter& ranges, bool attributes, std::vector<std::string>& files) {
  std::uint16_t flags = kFindHidden | kFindSystem | kFindApplyRanges | kFindPrivate;
  if (attributes) flags |= kFindApplyAttributes;
  for (int i = 0;; ++i) {
    std::string argument = NthArg(text, i);
    std::erase(argument, '"');
    if (argument.empty()) return 0;
    if (os::IsDeviceName(argument)) {
      files.push_back(argument);
      continue;
    }
    const std::optional<std::string> full = MakeFullPath(argument, false);
    if (!full) return 2;
    std::string spec = *full, found;
    if (os::IsDirectory(spec)) spec = AppendName(spec, "*.*");
    FindContext context;
    context.ranges = ranges;
    bool any = false;
    for (bool first = true; FindFile(first, spec, flags, context, &found); first = false) {
      any = true;
      files.push_back(found);
    }
    if (!any) return 2;
  }
}

// A file that could not be opened, reported after the viewer has ended.
struct Failure {
  int rc;
  std::string name;
};

// Shows the spooled pipe (pipe, when not -1) and the files one after another,
// B going back; a file that cannot be opened is noted and passed over in the
// direction of travel.
void ViewAll(ListSession& session, const std::vector<std::string>& files, os::Handle pipe,
             std::vector<Failure>& failures) {
  const std::size_t first = pipe >= 0 ? 1 : 0, total = files.size() + first;
  bool back = false;
  for (std::size_t i = 0; i < total;) {
    session.first = i == 0;
    ViewEnd end = ViewEnd::NextFile;
    if (i < first) {
      end = ViewFile(session, pipe, "STDIN", true);
    } else {
      const std::string& name = files[i - first];
      os::Handle raw = -1;
      if (const int rc = OpenForViewing(name, raw); rc != 0) {
        if (!back) failures.push_back({rc, name});
        if (back && i > 0) {
          --i;
        } else {
          back = false;
          ++i;
        }
        continue;
      }
      const os::OwnedHandle file(raw);
      end = ViewFile(session, file.Get(), name, false);
    }
    back = end == ViewEnd::PreviousFile && i > 0;
    if (back)
      --i;
    else
      ++i;
  }
}

int RunList(int argc, char** argv) {
  std::string text = ArgumentText(argc, argv);
  RangeFilter ranges;
  if (ParseRanges(text, ranges, false) != 0) return 2;
  FileAttributes() = AttributeSelection{};
  std::uint32_t switches = 0;
  if (ParseSwitches(text, "*HSWX", switches, false) != 0) return ShowUsage(kUsage);
  ListSession session;
  session.mode = static_cast<std::uint8_t>(switches & 0x1F);  // the switch letters sit on the mode bits
  const bool fromPipe = (session.mode & kListStdin) != 0;
  if (!fromPipe && NthArg(text, 0).empty()) return ShowUsage(kUsage);
  std::vector<std::string> files;
  if (const int rc = CollectFiles(text, ranges, (switches & 1) != 0, files); rc != 0) return rc;
  os::OwnedHandle spool;
  int savedInput = -1;
  if (fromPipe) {
    if (const int rc = SpoolInput(spool); rc != 0) return ReportError(rc, "STDIN");
    if (const int rc = os::KeyboardFromTerminal(savedInput); rc != 0) return ReportError(rc, "STDIN");
  }
  std::vector<Failure> failures;
  {
    const KeyboardBack keyboard(savedInput);
    const FullScreen screen;
    ViewAll(session, files, fromPipe ? spool.Get() : -1, failures);
  }
  // Reported once the screen is back, where they can be read.
  int result = 0;
  for (const Failure& failure : failures) result = ReportError(failure.rc, failure.name);
  return result;
}

}  // namespace

int CmdList(int argc, char** argv) {
  try {
    return RunList(argc, argv);
  } catch (const BreakUnwind&) {
    // Ctrl+C or Ctrl+Break: the screen is back (FullScreen) and the line ends.
    TheShell().lastResult = 3;
    throw;
  }
}

int OpenForViewing(const std::string& name, os::Handle& handle) {
  const bool viewable = !os::IsDirectory(name) && os::KindOfName(name) != os::NameKind::Pipe;
  return viewable ? os::OpenFile(name, os::OpenMode::Read, handle) : os::kErrorAccessDenied;
}

int ListFileAt(const std::string& name, std::int64_t offset) {
  os::Handle raw = -1;
  if (const int rc = OpenForViewing(name, raw); rc != 0) return ReportError(rc, name);
  const os::OwnedHandle file(raw);
  ListSession session;
  session.startAt = offset;
  const FullScreen screen;
  ViewFile(session, file.Get(), name, false);
  return 0;
}

}  // namespace kesh
