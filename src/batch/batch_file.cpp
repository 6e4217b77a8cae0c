// Reading a batch file: opening and reopening it at the frame's position,
// reading lines from disk or from the memory image, and loading the image.
#include <algorithm>
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "core/commands.h"
#include "core/format.h"
#include "core/messages.h"
#include "config/options.h"
#include "os/console.h"
#include "os/errors.h"
#include "os/file_ops.h"
#include "os/files.h"

namespace kesh {
namespace {

constexpr std::size_t kMaxImageSize = 65520;

bool OnRemovableDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && (name[0] == 'A' || name[0] == 'a' || name[0] == 'B' || name[0] == 'b');
}

}  // namespace

void CloseBatchFile() {
  if (!BatchRunning()) return;
  BatchFrame& frame = CurrentFrame();
  if (frame.handle >= 0 && frame.handle != kMemoryImageHandle) {
    os::CloseHandle(frame.handle);
    frame.handle = -1;
  }
}

bool ReopenBatchFile() {
  if (!BatchRunning()) return false;
  BatchFrame& frame = CurrentFrame();
  if (frame.handle >= 0 && frame.handle != kMemoryImageHandle && os::NameReplaced(frame.handle, frame.name)) {
    // Reopened by name from the position reached: a file saved under the
    // name meanwhile is read from there on, as an in-place rewrite would be.
    os::CloseHandle(frame.handle);
    frame.handle = -1;
  }
  if (frame.handle != -1 || (frame.flags & kFrameRexx)) return true;
  for (;;) {
    os::Handle h = -1;
    if (os::OpenFile(frame.name, os::OpenMode::Read, h) == 0) {
      frame.handle = h;
      std::int64_t pos = 0;
      os::SeekHandle(h, frame.position < 0 ? 0 : frame.position, 0, pos);
      return true;
    }
    if (!OnRemovableDrive(frame.name)) {
      ReportError(kBatchFileMissing, frame.name);
      return false;
    }
    PrintTo(os::kStdErr, "\nInsert disk with \"%s\"\nPress any key when ready...", frame.name);
    FlushOutput();
    if (os::ReadKey() < 0) {
      ReportError(kBatchFileMissing, frame.name);
      return false;
    }
  }
}

namespace {

// A line of the frame's memory image, read in place (ReadLine would copy a
// whole line's worth of the image first). A line longer than limit is
// consumed whole and reported through tooLong. Where a line ends is worked
// out once per image and start.
std::size_t ReadImageLine(BatchFrame& frame, std::string& line, std::size_t limit, bool& tooLong) {
  if (!frame.image || limit == 0) return 0;
  const std::string_view image(*frame.image);
  const auto position = static_cast<std::size_t>(std::max<std::int32_t>(frame.position, 0));
  if (position >= image.size()) return 0;
  BatchFrame::ImageLine& known = frame.imageLines[position % frame.imageLines.size()];
  if (known.start == static_cast<std::int32_t>(position)) {
    tooLong = known.end > limit;
    line.assign(tooLong ? std::string_view() : image.substr(position, known.textLength));
  } else {
    const std::string_view rest = image.substr(position);
    const std::size_t end = LineEndIn(rest);
    tooLong = end > limit;
    std::string ignored;
    std::string& text = tooLong ? ignored : line;
    known.consumed = static_cast<std::uint32_t>(TakeLineEndingAt(rest, end, text));
    known.end = static_cast<std::uint32_t>(end);
    known.textLength = static_cast<std::uint32_t>(text.size());
    known.start = static_cast<std::int32_t>(position);
    if (tooLong) line.clear();
  }
  frame.position += static_cast<std::int32_t>(known.consumed);
  return known.consumed;
}

}  // namespace

std::size_t ReadBatchLine(std::string& line, std::size_t limit, bool* tooLong) {
  bool ignored = false;
  bool& longLine = tooLong ? *tooLong : ignored;
  longLine = false;
  line.clear();
  if (!BatchRunning()) return 0;
  BatchFrame& frame = CurrentFrame();
  if (frame.position < 0) return 0;
  if (frame.handle < 0 && !ReopenBatchFile()) return 0;
  // The position is the one truth (GOTO, GOSUB and DO move it): the file is
  // sought there before ReadLine, which advances it.
  if (frame.handle == kMemoryImageHandle) return ReadImageLine(frame, line, limit, longLine);
  std::int64_t at = 0;
  if (os::SeekHandle(frame.handle, frame.position, 0, at) != 0) return 0;
  const int consumed = ReadLine(frame.handle, line, limit, false, &longLine);
  return consumed > 0 ? static_cast<std::size_t>(consumed) : 0;
}

std::optional<std::string> ExpandCompressedBatch(std::string_view data) {
  if (data.size() < 34 || static_cast<unsigned char>(data[0]) != 0xEB || static_cast<unsigned char>(data[1]) != 0xBE)
    return std::nullopt;
  const std::size_t length = static_cast<unsigned char>(data[2]) | static_cast<unsigned char>(data[3]) << 8;
  const std::string_view first = data.substr(4, 14), second = data.substr(18, 16);
  const std::string_view stream = data.substr(34);
  std::size_t nibbleIndex = 0;
  bool exhausted = false;
  const auto nibble = [&]() -> unsigned {
    const std::size_t byte = nibbleIndex / 2;
    if (byte >= stream.size()) {
      exhausted = true;
      return 0;
    }
    const auto b = static_cast<unsigned char>(stream[byte]);
    return (nibbleIndex++ % 2 == 0) ? (b >> 4) : (b & 0x0F);
  };
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    const unsigned c = nibble();
    if (c == 0) {
      const unsigned l = nibble();
      const unsigned h = nibble();
      out += static_cast<char>(h * 16 + l);
    } else if (c == 1) {
      out += second[nibble()];
    } else {
      out += first[c - 2];
    }
    if (exhausted) break;  // a truncated stream ends the text where it ends
  }
  return out;
}

int LoadBatchImage() {
  BatchFrame& frame = CurrentFrame();
  if (!ReopenBatchFile()) return 2;
  const os::Handle h = frame.handle;
  std::int64_t pos = 0;
  std::int64_t size = 0;
  os::SeekHandle(h, 0, 2, size);
  os::SeekHandle(h, 0, 0, pos);
  const auto fail = [&](int error) {
    os::CloseHandle(h);
    frame.handle = -1;
    return ReportError(error, frame.name);
  };
  if (size < 0 || static_cast<std::uint64_t>(size) >= kMaxImageSize) return fail(os::kErrorNotEnoughMemory);
  std::string raw(static_cast<std::size_t>(size), '\0');
  std::size_t total = 0;
  while (total < raw.size()) {
    std::size_t got = 0;
    if (os::ReadHandle(h, raw.data() + total, raw.size() - total, got) != 0) return fail(os::kErrorNotEnoughMemory);
    if (got == 0) break;
    total += got;
  }
  raw.resize(total);
  os::CloseHandle(h);
  if (std::optional<std::string> text = ExpandCompressedBatch(raw)) {
    frame.flags |= kFrameCompressed;
    Options().SingleStep = 0;
    frame.image = std::move(*text);
  } else {
    frame.image = std::move(raw);
  }
  frame.image->push_back(0x1A);
  frame.imageLines = {};
  frame.labels.clear();
  frame.labelsVersion.reset();
  frame.handle = kMemoryImageHandle;
  return 0;
}

}  // namespace kesh
