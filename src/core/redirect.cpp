// Redirection of the standard handles 0 to 9 for one command.
#include "core/forked_state.h"
#include "core/redirect.h"

#include <array>
#include <bit>
#include <string_view>

#include "batch/batch.h"
#include "text/byte_set.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/launch.h"
#include "core/launch_text.h"
#include "core/messages.h"
#include "lists/lists.h"
#include "os/errors.h"
#include "os/files.h"
#include "os/paths.h"
#include "os/process.h"
#include "text/ascii.h"

namespace kesh {

namespace {

constexpr std::size_t kMaxFileName = 259;
constexpr int kHandleWasClosed = -1;  // saved[] marker: the handle was not open

// How many active redirections hold each handle (nested command lines).
std::array<int, 10>& RedirectCounts() {
  static std::array<int, 10> counts{};
  return counts;
}

bool PrefixDelimiter(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ':' || c == '=' || c == '"' || c == '|' || c == '(' || c == ')' ||
         c == Options().CommandSep;
}

bool NameEnd(char c) {
  static constexpr ByteSet kStops(" \t;,<>|()`+=[]");
  return kStops.Has(c) || c == Options().CommandSep;
}

// NUL, CON, ... with or without the trailing ":", also as "\DEV\name".
bool IsDevice(std::string_view name, std::string& device) {
  std::string upper = UpperCopy(name);
  if (!upper.empty() && upper.back() == ':') upper.pop_back();
  if (upper.rfind("\\DEV\\", 0) == 0) upper.erase(0, 5);
  static constexpr std::string_view fixed[] = {"NUL", "CON", "CLOCK$", "KBD$", "SCREEN$", "PRN", "AUX"};
  bool found = false;
  for (auto d : fixed) found = found || upper == d;
  if (!found && upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0))
    found = upper[3] >= '1' && upper[3] <= '9';
  if (found) device = upper;
  return found;
}

// "CLIP:" names the clipboard device of the windowed system, which has no
// counterpart here: it is refused rather than made a file named "CLIP:".
bool IsClipboard(std::string_view name) { return EqualNoCase(name, "CLIP:") || EqualNoCase(name, "\\DEV\\CLIP"); }

struct Operator {
  std::size_t start = 0;  // first character, the n prefix included
  std::size_t end = 0;    // after the operator (and "!")
  bool input = false;
  bool append = false;
  bool ampersand = false;   // ">&", "<&"
  bool errorsOnly = false;  // ">&>"
  bool force = false;       // "!"
  int prefix = -1;          // n before the operator
};

Operator ParseOperator(const std::string& text, std::size_t pos) {
  Operator op;
  op.start = pos;
  if (pos > 0 && IsDigit(text[pos - 1]) && (pos == 1 || PrefixDelimiter(text[pos - 2]))) {
    op.prefix = text[pos - 1] - '0';
    op.start = pos - 1;
  }
  std::size_t i = pos;
  if (text[i] == '<') {
    op.input = true;
    while (i < text.size() && text[i] == '<') ++i;
    if (i < text.size() && text[i] == '&') {
      op.ampersand = true;
      ++i;
    }
  } else {
    ++i;
    if (i < text.size() && text[i] == '>') {
      op.append = true;
      ++i;
    }
    if (i < text.size() && text[i] == '&') {
      op.ampersand = true;
      ++i;
      if (i < text.size() && text[i] == '>') {
        op.errorsOnly = true;
        ++i;
      }
    }
    if (i < text.size() && text[i] == '!') {
      op.force = true;
      ++i;
    }
  }
  op.end = i;
  return op;
}

// The file name after the operator: ends at a stop outside quotes.
std::size_t ReadFileName(const std::string& text, std::size_t from, std::string& name) {
  std::size_t i = from;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  char quote = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        name += c;
      continue;
    }
    if (c == '"' || c == '`') {
      quote = c;
      continue;
    }
    if (NameEnd(c)) break;
    name += c;
  }
  if (name.size() > kMaxFileName) name.resize(kMaxFileName);
  return i;
}

bool SingleDigit(const std::string& name) { return name.size() == 1 && IsDigit(name[0]); }

// A file opened into one of the slots 0 to 9 would be closed again when it is
// copied onto its target: keep it above them. Always 0.
int KeepAboveSlots(os::Handle& handle) {
  if (handle >= 10) return 0;
  os::Handle moved = -1;
  if (os::DuplicateHandle(handle, moved) == 0) {
    os::CloseHandle(handle);
    handle = moved;
  }
  return 0;
}

// The full name of a redirection's file. One written from the host's root
// ("/dev/null", "/tmp/out") names that host file whatever drive holds it
// (where drive C: is "/", as by default, the two readings agree).
std::string FullTarget(const std::string& name) {
  if (!name.empty() && name.front() == '/') {
    const std::size_t slash = name.find_last_of('/');
    if (os::IsDirectory(os::ShellName(slash == 0 ? "/" : name.substr(0, slash)))) return os::ShellName(name);
  }
  return os::FullName(name);
}

// Opens the target of an output redirection; 0 or the reported result.
int OpenOutput(const std::string& name, bool append, bool noClobber, os::Handle& out) {
  if (IsClipboard(name)) return ReportError(os::kErrorNotSupported, name);
  std::string device;
  if (IsDevice(name, device)) {
    const int err = os::OpenFile(device, append ? os::OpenMode::Append : os::OpenMode::Write, out);
    return err ? ReportError(err, name) : KeepAboveSlots(out);
  }
  const std::string full = FullTarget(name);
  if (full.empty()) return ReportError(os::kErrorPathNotFound, name);
  const bool exists = os::ProbeProgramFile(os::HostPath(full)).exists;
  int err = 0;
  if (append && exists) {
    // Text written after a final Ctrl+Z would be invisible to the readers
    // that stop there: the new text replaces it. The file is then opened for
    // appending, so writers sharing it never overwrite each other.
    err = os::OpenFile(full, os::OpenMode::ReadWrite, out);
    if (!err) {
      std::int64_t size = 0, pos = 0;
      char last = 0;
      std::size_t got = 0;
      if (os::SeekHandle(out, -1, 2, pos) == 0 && os::ReadHandle(out, &last, 1, got) == 0 && got == 1 && last == 26 &&
          os::SeekHandle(out, 0, 2, size) == 0)
        os::TruncateHandle(out, size - 1);
      os::CloseHandle(out);
      err = os::OpenFile(full, os::OpenMode::Append, out);
    }
  } else if (append && noClobber) {
    err = os::kErrorFileNotFound;
  } else {
    err = os::OpenFile(full, noClobber ? os::OpenMode::CreateNew : os::OpenMode::Write, out);
  }
  return err ? ReportError(err, name) : KeepAboveSlots(out);
}

int OpenInput(const std::string& name, os::Handle& out) {
  if (IsClipboard(name)) return ReportError(os::kErrorNotSupported, name);
  std::string device;
  std::string target = IsDevice(name, device) ? device : FullTarget(name);
  if (target.empty()) return ReportError(os::kErrorPathNotFound, name);
  const int err = os::OpenFile(target, os::OpenMode::Read, out);
  return err ? ReportError(err, name) : KeepAboveSlots(out);
}

void SaveHandle(RedirectSave& save, int handle) {
  auto& slot = save.saved[static_cast<std::size_t>(handle)];
  if (slot != 0) return;
  os::Handle copy = -1;
  slot = os::DuplicateHandle(handle, copy) == 0 ? copy : kHandleWasClosed;
  ++RedirectCounts()[static_cast<std::size_t>(handle)];
  if (handle == 1) NoteOutputRedirected(save, true);
}

// Restoring flushes what the command left for the old target: a closed pipe
// then only drops it.
bool gRestoring = false;

}  // namespace

void ForgetRedirectionCounts() {
  RedirectCounts().fill(0);
  gRestoring = false;
}

void RedirectHandle(RedirectSave& save, int handle, os::Handle source) {
  SaveHandle(save, handle);
  os::DuplicateHandleTo(source, handle);
}

void RestoreHandles(RedirectSave& save) {
  // Most commands redirect nothing: the slots read as five words and or-ed
  // together say so in a few instructions, without a branch per slot.
  const auto words = std::bit_cast<std::array<std::uint64_t, sizeof save.saved / 8>>(save.saved);
  if ((words[0] | words[1] | words[2] | words[3] | words[4]) == 0) return;
  gRestoring = true;
  try {
    FlushOutput();
  } catch (...) {
    gRestoring = false;
    throw;
  }
  gRestoring = false;
  if (save.saved[1] != 0) NoteOutputRedirected(save, false);
  for (int h = 0; h < 10; ++h) {
    int& slot = save.saved[static_cast<std::size_t>(h)];
    if (slot == 0) continue;
    if (slot == kHandleWasClosed || os::DuplicateHandleTo(slot, h) != 0) os::CloseHandle(h);
    if (slot != kHandleWasClosed) os::CloseHandle(slot);
    slot = 0;
    --RedirectCounts()[static_cast<std::size_t>(h)];
  }
}

bool RestoringHandles() { return gRestoring; }

std::vector<int> RedirectedHandles() {
  std::vector<int> handles;
  for (int h = 3; h < 10; ++h)
    if (RedirectCounts()[static_cast<std::size_t>(h)] > 0) handles.push_back(h);
  return handles;
}

bool TakeRedirections(std::string& command, std::vector<Redirection>& found) {
  // Without "<" or ">" there is nothing to find; the scan that split the
  // command off its line has already rewritten what a scan would rewrite.
  static constexpr ByteSet kRedirectionMarks("<>");
  if (kRedirectionMarks.FindIn(command) == std::string::npos) return true;
  const std::string_view quotes = !command.empty() && command[0] == '(' ? "`\"(" : "`\"";
  std::size_t from = 0;
  for (;;) {
    const long at = FindUnquoted(command, "<>", quotes, from);
    if (at < 0) return false;
    const auto pos = static_cast<std::size_t>(at);
    if (pos >= command.size()) return true;
    const Operator op = ParseOperator(command, pos);
    Redirection r;
    const std::size_t nameEnd = ReadFileName(command, op.end, r.name);
    r.op = command.substr(op.start, op.end - op.start);
    r.input = op.input;
    r.append = op.append;
    r.ampersand = op.ampersand;
    r.errorsOnly = op.errorsOnly;
    r.force = op.force;
    r.prefix = op.prefix;
    found.push_back(std::move(r));
    command.erase(op.start, nameEnd - op.start);
    from = op.start;
  }
}

namespace {

// Where a redirection's handles come from and which handles it sets.
struct Plan {
  std::vector<int> targets;
  os::Handle source = -1;
  bool existing = false;  // source is a handle of the shell, not a file opened for this
};

// An existing handle named by its digit ("2>&1", "<&3").
int HandleSource(const Redirection& r, Plan& plan) {
  plan.source = r.name[0] - '0';
  if (!os::HandleIsOpen(plan.source)) return ReportError(os::kErrorInvalidHandle, r.op + r.name);
  plan.existing = true;
  return 0;
}

int PlanOutput(const Redirection& r, Plan& plan) {
  if (r.ampersand && !r.errorsOnly && SingleDigit(r.name)) {
    if (const int result = HandleSource(r, plan)) return result;
    plan.targets = {r.prefix >= 0 ? r.prefix : 1};
    if (r.append) {
      std::int64_t ignored = 0;
      os::SeekHandle(plan.source, 0, 2, ignored);
    }
    return 0;
  }
  if (r.prefix >= 0)
    plan.targets = {r.prefix};
  else if (r.errorsOnly)
    plan.targets = {2};
  else if (r.ampersand)
    plan.targets = {1, 2};
  else
    plan.targets = {1};
  const bool noClobber = Options().NoClobber && !r.force;
  return OpenOutput(r.name, r.append, noClobber, plan.source);
}

int PlanInput(const Redirection& r, const RedirectSave& save, Plan& plan) {
  plan.targets = {r.prefix >= 0 ? r.prefix : 0};
  if (save.saved[static_cast<std::size_t>(plan.targets[0])] != 0) return ReportError(os::kErrorAlreadyAssigned, r.op);
  if (!r.ampersand) return OpenInput(r.name, plan.source);
  if (!SingleDigit(r.name)) return ReportError(kSyntaxError, r.op);
  return HandleSource(r, plan);
}

int Apply(const Redirection& r, RedirectSave& save) {
  CloseBatchFile();
  FlushOutput();
  if (r.name.empty()) return ReportError(kSyntaxError, r.op);
  Plan plan;
  if (const int result = r.input ? PlanInput(r, save, plan) : PlanOutput(r, plan)) return result;
  for (auto it = plan.targets.rbegin(); it != plan.targets.rend(); ++it) RedirectHandle(save, *it, plan.source);
  if (!plan.existing) os::CloseHandle(plan.source);
  return 0;
}

}  // namespace

int ApplyRedirections(const std::vector<Redirection>& redirections, RedirectSave& save) {
  if (Options().ExpansionFlags & kNoRedirection) return 0;
  for (const Redirection& r : redirections)
    if (const int result = Apply(r, save)) return result;
  return 0;
}

}  // namespace kesh
