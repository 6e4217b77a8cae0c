// ReadLine: one line from the console, a redirected input, a pipe, a file or
// the running batch file's memory image.
#include <algorithm>
#include <array>
#include <functional>

#include "batch/batch.h"
#include "config/options.h"
#include "core/breaks.h"
#include "core/commands.h"
#include "core/format.h"
#include "editor/editor.h"
#include "lists/lists.h"
#include "text/ascii.h"
#include "os/console.h"
#include "os/keyboard.h"
#include "os/files.h"

namespace kesh {
namespace {

// A read that a break interrupted: act on the break (this unwinds).
void CheckInterrupted(int error) {
  if (error == os::kErrorInterrupted) BreakCheck();
}

// Bytes up to LF (kept), max bytes, end of input or an error. On the
// terminal a CR ends the line too: keys typed while a key reader had the
// terminal in raw mode reach the line input untranslated.
std::string ReadBytewise(os::Handle handle, std::size_t max, bool crEnds = false) {
  std::string raw;
  while (raw.size() < max) {
    char c;
    std::size_t got = 0;
    const int error = os::ReadHandle(handle, &c, 1, got);
    CheckInterrupted(error);
    if (error || got == 0) break;
    raw += c;
    if (c == '\n' || (crEnds && c == '\r')) break;
  }
  return raw;
}

std::string ReadBlock(os::Handle handle, std::size_t max) {
  std::string raw(max, '\0');
  std::size_t total = 0;
  while (total < max) {
    std::size_t got = 0;
    const int error = os::ReadHandle(handle, raw.data() + total, max - total, got);
    CheckInterrupted(error);
    if (error || got == 0) break;
    total += got;
    if (raw.find('\n', total - got) < total) break;
  }
  raw.resize(total);
  return raw;
}

// Gathers one line from a source of chunks. A line longer than max is cut
// at max (the rest is left for the next read) unless tooLong is given: then
// the whole line, up to its end, is consumed and *tooLong set, so that a line
// that does not fit is refused whole and never split into commands.
std::size_t GatherLine(std::string raw, std::size_t max, bool* tooLong, const std::function<std::string()>& more,
                       std::string& line) {
  std::size_t dropped = 0;  // bytes of an over-long line already let go
  for (;;) {
    const std::size_t end = LineEndIn(raw);
    const std::size_t length = dropped + std::min(end, raw.size());
    if (length > max && !tooLong) {
      line.assign(raw, 0, max);
      return max;
    }
    // A CR at the end of what was read may pair with an LF still to come.
    const bool complete = end < raw.size() && !(raw[end] == '\r' && end + 1 == raw.size());
    std::string next;
    if (!complete) next = more();
    if (complete || next.empty()) {
      const std::size_t consumed = dropped + TakeLine(raw, line);
      if (length > max) {
        *tooLong = true;
        line.clear();
      }
      return consumed;
    }
    if (length > max) {
      // Keep only what the line end can still be part of.
      const std::size_t keep = raw.back() == '\r' ? 1 : 0;
      dropped += raw.size() - keep;
      raw.erase(0, raw.size() - keep);
    }
    raw += next;
  }
}

}  // namespace

std::size_t TakeLine(std::string_view raw, std::string& line) { return TakeLineEndingAt(raw, LineEndIn(raw), line); }

namespace {

// The plain line input of the terminal, used when no line editor is built in
// or the LineInput option asks for it.
int ReadCookedLine(std::string& line, std::size_t max, bool* tooLong) {
  os::LeaveRawMode();
  FlushOutput();
  // Keys typed ahead that the shell already took from the terminal come first.
  std::string raw = os::TakeTypedAhead();
  const std::size_t end = raw.find_first_of("\r\n");
  std::size_t shown = std::string::npos;  // what the shell wrote itself of the line
  if (end != std::string::npos) {
    os::PushBackKeyBytes(raw.substr(end + 1));
    raw.erase(end + 1);
    os::ConsoleWrite(raw.substr(0, end) + "\r\n");
  } else {
    os::ConsoleWrite(raw);
    shown = raw.size();
    raw += ReadBytewise(os::kStdIn, max + 1 - std::min(max, raw.size()), true);
  }
  if (raw.empty()) return 0;
  const auto ended = [](const std::string& text) {
    return !text.empty() && (text.back() == '\r' || text.back() == '\n');
  };
  bool done = ended(raw);
  const auto more = [&]() -> std::string {
    if (done) return {};
    std::string next = ReadBytewise(os::kStdIn, 4096, true);
    done = next.empty() || ended(next);
    return next;
  };
  GatherLine(raw, max, tooLong, more, line);
  // The terminal echoed the rest of the line and its end: the cursor is below it.
  if (shown != std::string::npos) os::NoteConsoleEcho(line.substr(std::min(shown, line.size())) + "\r\n");
  return static_cast<int>(line.size()) + 1;
}

}  // namespace

int ReadLine(os::Handle handle, std::string& line, std::size_t max, bool interactive, bool* tooLong) {
  line.clear();
  if (max == 0) return 0;
  if (handle == os::kStdIn && os::IsConsole(os::kStdIn)) {
    const std::optional<std::string> term = FindEnvVar("TERM");
    if (Options().LineInput || (term && EqualNoCase(*term, "dumb")))
      return ReadCookedLine(line, std::min<std::size_t>(max, Options().LineInput ? 255 : max), tooLong);
    FlushOutput();
    // The editor never lets a line grow past max.
    const int n = EditLine(line, max, interactive ? kEditCommandLine : kEditPlainInput);
    return n >= 0 ? n + 1 : 0;
  }
  const bool batchHandle = BatchRunning() && (handle == kMemoryImageHandle || handle == CurrentFrame().handle);
  std::size_t consumed = 0;
  if (handle == kMemoryImageHandle) {
    if (!BatchRunning() || !CurrentFrame().image) return 0;
    const std::string& image = *CurrentFrame().image;
    std::size_t at = static_cast<std::size_t>(std::max<std::int32_t>(CurrentFrame().position, 0));
    if (at >= image.size()) return 0;
    const auto chunk = [&](std::size_t size) {
      const std::string piece = image.substr(std::min(at, image.size()), size);
      at += piece.size();
      return piece;
    };
    consumed = GatherLine(
        chunk(max + 1), max, tooLong, [&] { return chunk(4096); }, line);
  } else if (os::KindOf(handle) == os::HandleKind::File) {
    std::int64_t start = 0;
    os::SeekHandle(handle, 0, 1, start);
    consumed = GatherLine(
        ReadBlock(handle, max + 1), max, tooLong, [&] { return ReadBlock(handle, 4096); }, line);
    std::int64_t ignored = 0;
    os::SeekHandle(handle, start + static_cast<std::int64_t>(consumed), 0, ignored);
  } else {
    std::string raw = ReadBytewise(handle, max + 1);
    bool done = !raw.empty() && raw.back() == '\n';
    const auto more = [&]() -> std::string {
      if (done) return {};
      std::string next = ReadBytewise(handle, 4096);
      done = next.empty() || next.back() == '\n';
      return next;
    };
    consumed = GatherLine(std::move(raw), max, tooLong, more, line);
  }
  if (batchHandle) CurrentFrame().position += static_cast<std::int32_t>(consumed);
  return static_cast<int>(consumed);
}

}  // namespace kesh
