// Writing text to handles: text-mode line ends, output collection inside
// BufferedOutput scopes, and the write-failure path of a running batch file.
#include "core/forked_state.h"
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "config/options.h"
#include "core/format.h"
#include "core/messages.h"
#include "core/redirect.h"
#include "os/console.h"
#include "os/errors.h"

namespace kesh {
namespace {

constexpr std::size_t kFlushThreshold = 8192;
constexpr os::Handle kTrackedHandles = 1024;  // handles with a text-mode flag and a cached kind

struct OutputState {
  os::Handle pendingHandle = -1;
  bool pendingToConsole = false;
  std::string pending;
  int scopeDepth = 0;
  bool exitHookInstalled = false;
  bool reportingFailure = false;
  bool writeFailed = false;  // since the command began (reported once)
  // Per handle: text mode, the last byte written (for CR LF), the cached console check.
  std::vector<char> textMode = std::vector<char>(3, 1);
  std::vector<char> lastByte;
  std::vector<signed char> console;  // -1 unknown, 0 no, 1 yes
};

[[gnu::always_inline]] inline OutputState& State() {
  static OutputState state;
  return state;
}

// Sets a flag for the life of the object (also when unwinding).
class FlagWhile {
 public:
  explicit FlagWhile(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  ~FlagWhile() { flag_ = previous_; }
  FlagWhile(const FlagWhile&) = delete;
  FlagWhile& operator=(const FlagWhile&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

bool Tracked(os::Handle h) { return h >= 0 && h < kTrackedHandles; }

template <typename T>
T& Slot(std::vector<T>& v, os::Handle h, T initial) {
  const auto index = static_cast<std::size_t>(h);
  if (v.size() <= index) v.resize(index + 1, initial);
  return v[index];
}

// Writes everything: 0, or the error of the write that refused some of it.
int WriteAll(os::Handle handle, std::string_view data) {
  while (!data.empty()) {
    std::size_t written = 0;
    if (const int err = os::WriteHandle(handle, data.data(), data.size(), written)) return err;
    if (written == 0) return os::kErrorDiskFull;
    data.remove_prefix(written);
  }
  return 0;
}

// Text for the console goes through the screen layer, which keeps its shadow
// of the screen (and the cursor) right; it writes where handle 1 would. A
// failed write takes the ON ERROR path of a running batch file unless
// cancelling is not allowed (unwinding, exit): then the text is only dropped.
void WritePending(bool mayCancel) {
  OutputState& s = State();
  int error = 0;
  // Another terminal (a serial line, another window's device) is written as a file.
  if (s.pendingToConsole && os::IsScreenHandle(s.pendingHandle))
    os::ConsoleWrite(s.pending);
  else
    error = WriteAll(s.pendingHandle, s.pending);
  s.pending.clear();
  // A break ended a write held up by a full pipe: the break is acted on next,
  // not reported as a failed write.
  if (!error || error == os::kErrorInterrupted || !mayCancel || s.reportingFailure) return;
  if (error == os::kErrorBrokenPipe && s.pendingHandle == os::kStdOut) {
    if (!RestoringHandles() && !OutputPipeClosing()) OutputPipeClosed();
    return;
  }
  // What the cancel or the report writes must not fail into another one.
  const FlagWhile reporting(s.reportingFailure);
  CancelForErrorHandler(false);
  if (ErrorHandlerPending() || s.writeFailed) return;
  s.writeFailed = true;
  ReportError(error);
}

// Inline: every command flushes several times, and mostly nothing is pending.
[[gnu::always_inline]] inline void FlushPending(bool mayCancel) {
  if (!State().pending.empty()) WritePending(mayCancel);
}

void FlushAtExit() { FlushPending(false); }

bool IsConsoleCached(os::Handle h) {
  if (!Tracked(h)) return os::IsConsole(h);
  signed char& known = Slot<signed char>(State().console, h, -1);
  if (known < 0) known = os::IsConsole(h) ? 1 : 0;
  return known == 1;
}

void ForgetConsoleKinds() { State().console.clear(); }

// Appends text to dst, turning a bare LF into CR LF when the handle is in text mode.
void AppendTranslated(std::string& dst, os::Handle handle, std::string_view text, bool translate) {
  if (text.empty()) return;
  char* last = Tracked(handle) ? &Slot<char>(State().lastByte, handle, '\0') : nullptr;
  if (translate && last) {
    std::size_t from = 0;
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
      if ((i > 0 ? text[i - 1] : *last) == '\r') continue;
      dst.append(text.substr(from, i - from));
      dst += '\r';
      from = i;
    }
    dst.append(text.substr(from));
  } else {
    dst.append(text);
  }
  if (last) *last = text.back();
}

// Outside a scope, and for the console, text is written at once; otherwise it
// is collected. A text-mode handle ends lines with CR LF on the console (the
// terminal needs the CR) and, elsewhere, as the LineEnds setting says.
void Emit(os::Handle handle, std::string_view text, bool textMode) {
  OutputState& s = State();
  if (!s.pending.empty() && s.pendingHandle != handle) FlushPending(true);
  const bool collecting = s.scopeDepth > 0;
  s.pendingToConsole = collecting ? IsConsoleCached(handle) : os::IsConsole(handle);
  s.pendingHandle = handle;
  const bool translate = textMode && (s.pendingToConsole || Options().LineEnds == kLineEndsCrLf);
  AppendTranslated(s.pending, handle, text, translate);
  if (!collecting || s.pendingToConsole || s.pending.size() >= kFlushThreshold) {
    FlushPending(true);
    return;
  }
  if (!s.exitHookInstalled) {
    s.exitHookInstalled = true;
    std::atexit(FlushAtExit);
  }
}

}  // namespace

void ForgetOutputState() {
  // Written out before the fork; the atexit hook stays registered.
  const bool hooked = State().exitHookInstalled;
  State() = OutputState{};
  State().exitHookInstalled = hooked;
}

void SetTextMode(os::Handle handle, bool text) {
  if (!Tracked(handle)) return;
  if (State().pendingHandle == handle) FlushPending(true);
  Slot<char>(State().textMode, handle, 0) = text ? 1 : 0;
}

bool TextMode(os::Handle handle) {
  if (!Tracked(handle)) return false;
  const auto& modes = State().textMode;
  const auto index = static_cast<std::size_t>(handle);
  return index < modes.size() && modes[index] != 0;
}

void PutString(os::Handle handle, std::string_view text) { Emit(handle, text, TextMode(handle)); }
void PutString(std::string_view text) { PutString(os::kStdOut, text); }
void PutChar(os::Handle handle, char c) { PutString(handle, std::string_view(&c, 1)); }
void NewLine() { PutString(os::kStdOut, "\n"); }
void PutRaw(os::Handle handle, std::string_view bytes) { Emit(handle, bytes, false); }

std::size_t FormatToHandle(os::Handle handle, std::string_view format, std::span<const FormatArg> args) {
  // A reused buffer, so that formatting a line allocates nothing; a nested call
  // (from the cancel of a failed write) gets its own.
  static std::string reused;
  static bool inUse = false;
  std::string own;
  std::string& text = inUse ? own : reused;
  const FlagWhile claim(inUse);
  text.clear();
  const std::size_t count = FormatText(text, format, args);
  PutString(handle, text);
  return count;
}

bool TakeWriteFailure() {
  FlushOutput();
  const bool failed = State().writeFailed;
  State().writeFailed = false;
  return failed;
}

void FlushOutput() {
  FlushPending(true);
  ForgetConsoleKinds();
}

BufferedOutput::BufferedOutput() {
  FlushOutput();
  ++State().scopeDepth;
}

BufferedOutput::~BufferedOutput() noexcept(false) {
  --State().scopeDepth;
  ForgetConsoleKinds();
  FlushPending(std::uncaught_exceptions() <= uncaught_);
}

}  // namespace kesh
