// ReadLine: one line from the console, a redirected input, a pipe, a file or
// the running batch file's memory image.
#include <algorithm>
#include <array>

#include "batch/batch.h"
#include "text/byte_set.h"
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

}  // namespace

std::size_t TakeLine(std::string_view raw, std::string& line) {
  static constexpr ByteSet kLineEnds(std::string_view("\r\n\x1a", 3));
  const std::size_t end = std::min(kLineEnds.FindIn(raw), raw.size());
  line.assign(raw, 0, end);
  std::size_t consumed = end;
  if (consumed < raw.size() && raw[consumed] == '\r') ++consumed;
  if (consumed < raw.size() && raw[consumed] == '\n') ++consumed;
  return consumed;
}

namespace {

// The plain line input of the terminal, used when no line editor is built in
// or the LineInput option asks for it.
int ReadCookedLine(std::string& line, std::size_t max) {
  os::LeaveRawMode();
  FlushOutput();
  // Keys typed ahead that the shell already took from the terminal come first.
  std::string raw = os::TakeTypedAhead();
  const std::size_t end = raw.find_first_of("\r\n");
  if (end != std::string::npos) {
    os::PushBackKeyBytes(raw.substr(end + 1));
    raw.erase(end + 1);
    os::ConsoleWrite(raw.substr(0, end) + "\r\n");
  } else {
    os::ConsoleWrite(raw);
    raw += ReadBytewise(os::kStdIn, max + 1 - std::min(max, raw.size()), true);
  }
  if (raw.empty()) return 0;
  std::string text;
  TakeLine(raw, text);
  line = text.substr(0, max);
  return static_cast<int>(line.size()) + 1;
}

}  // namespace

int ReadLine(os::Handle handle, std::string& line, std::size_t max, bool interactive) {
  line.clear();
  if (max == 0) return 0;
  if (handle == os::kStdIn && os::IsConsole(os::kStdIn)) {
    const std::optional<std::string> term = FindEnvVar("TERM");
    if (Options().LineInput || (term && EqualNoCase(*term, "dumb")))
      return ReadCookedLine(line, std::min<std::size_t>(max, Options().LineInput ? 255 : max));
    FlushOutput();
    const int n = EditLine(line, max, interactive ? kEditCommandLine : kEditPlainInput);
    return n >= 0 ? n + 1 : 0;
  }
  const bool batchHandle = BatchRunning() && (handle == kMemoryImageHandle || handle == CurrentFrame().handle);
  std::string raw;
  if (handle == kMemoryImageHandle) {
    if (!BatchRunning() || !CurrentFrame().image) return 0;
    const std::string& image = *CurrentFrame().image;
    const auto position = static_cast<std::size_t>(std::max<std::int32_t>(CurrentFrame().position, 0));
    if (position < image.size()) raw = image.substr(position, max);
  } else {
    const os::HandleKind kind = os::KindOf(handle);
    if (kind == os::HandleKind::File) {
      std::int64_t start = 0;
      os::SeekHandle(handle, 0, 1, start);
      raw = ReadBlock(handle, max);
      const std::size_t consumed = TakeLine(raw, line);
      std::int64_t ignored = 0;
      os::SeekHandle(handle, start + static_cast<std::int64_t>(consumed), 0, ignored);
      if (batchHandle) CurrentFrame().position += static_cast<std::int32_t>(consumed);
      return static_cast<int>(consumed);
    }
    raw = ReadBytewise(handle, max);
  }
  const std::size_t consumed = TakeLine(raw, line);
  if (batchHandle) CurrentFrame().position += static_cast<std::int32_t>(consumed);
  return static_cast<int>(consumed);
}

}  // namespace kesh
