// CopyOneFile: one source to one target, by the kernel's whole-file copy or by
// blocks (devices, pipes, ASCII mode, concatenation). A new target is always
// written beside the old one and renamed over it when complete; an append to
// an existing file is cut back to its earlier length when it fails.
#include <array>
#include <string>

#include "core/breaks.h"
#include "core/format.h"
#include "core/messages.h"
#include "filecmds/transfer.h"
#include "os/directory.h"
#include "os/errors.h"
#include "os/file_ops.h"
#include "os/file_transfer.h"
#include "os/files.h"
#include "os/signals.h"
#include "text/ascii.h"

namespace kesh {
namespace {

// Copies one source to one target and turns failures into a report and a result, where 3 ends the
// whole command. PlanCopy comes first: it refuses impossible copies, completes the mode bits in
// the Transfer and chooses between a whole-file copy and BlockCopy. BlockCopy opens a Sink, finds
// the write position, moves the data and either commits the new file or leaves it pending. Pending
// file, append position and undo record live in the Transfer, so they last from one source to the
// next. FinishTransfer must be called after the last source to commit a pending concatenation.
constexpr char kCtrlZ = '\x1a';
constexpr std::size_t kBlock = 65520;
constexpr std::size_t kDeviceBlock = 1024;
constexpr std::uint8_t kKeptBits = os::kAttrHidden | os::kAttrSystem;

bool StopRequested() { return os::SignalPending(); }

// A Ctrl+C seen during the copy ends the command (BreakCheck unwinds).
int Cancelled() {
  // BreakCheck may not return, so callers have to call Abandon before they come here. The 3 covers
  // the case where it does return.
  BreakCheck();
  return 3;
}

int DiskFull(std::string_view target, Transfer& t) {
  // The flag lets the command tell a full disk from other stops, since both give 3.
  t.diskFull = true;
  ReportError(kInsufficientDiskSpace, target);
  return 3;
}

std::uint8_t SourceAttributes(std::string_view source, const Transfer& t) {
  // A negative value means the caller did not know the attributes, so they are read here; a failed
  // read counts as none.
  if (t.sourceAttributes >= 0) return static_cast<std::uint8_t>(t.sourceAttributes);
  os::DirectoryEntry entry;
  return os::ReadEntry(source, entry) == 0 ? entry.attributes : 0;
}

std::uint8_t TargetAttributes(std::uint8_t source, std::uint16_t mode) {
  // Archive is set on every target. A hidden, read-only source gives hidden and archive, plus
  // read-only only under kModeKeepReadOnly.
  std::uint8_t kept = source & kKeptBits;
  if (mode & kModeKeepReadOnly) kept |= source & os::kAttrReadOnly;
  return kept | os::kAttrArchive;
}

bool ReadOnlyFile(std::string_view name) {
  os::DirectoryEntry entry;
  // A missing file or a directory gives false, which leaves the error to the open that follows.
  return os::ReadEntry(name, entry) == 0 && (entry.attributes & os::kAttrReadOnly) &&
         !(entry.attributes & os::kAttrDirectory);
}

// Where the data goes in the block copy: a device or pipe, a new file written
// beside the target, or an existing file appended to in place.
struct Sink {
  os::Handle handle = -1;
  // Set only for handles opened by OpenSink itself. The handle of a ReplacementFile belongs to
  // that object and must not be closed here.
  bool ownsHandle = false;
  std::unique_ptr<os::ReplacementFile> replacement;  // new file, not a pending concatenation
  bool inPlace = false;                              // an existing file appended to (Transfer::undo)
  bool firstInPlace = false;                         // this command's first append to it
  ~Sink() {
    if (ownsHandle && handle >= 0) os::CloseHandle(handle);
  }
};

int OpenSink(std::string_view target, Transfer& t, Sink& sink) {
  const bool deviceOrPipe = t.mode & (kModeTargetDevice | kModeTargetPipe);
  if (deviceOrPipe) {
    sink.ownsHandle = true;
    return os::OpenFile(target, os::OpenMode::Write, sink.handle);
  }
  if (t.mode & kModeFirstWrite) {
    // Needed because the new data goes to another file beside the target, so the target itself is
    // not opened for writing here.
    if (ReadOnlyFile(target)) return os::kErrorAccessDenied;
    auto file = std::make_unique<os::ReplacementFile>();
    if (int error = file->Create(target, 0666)) return error;
    sink.handle = file->handle();
    // In append mode the new file moves to the Transfer, where it outlives this Sink and takes the
    // following sources too. The handle was fetched before the move and stays usable.
    if (t.mode & kModeAppend) {
      t.pending = std::move(file);
      t.pendingTarget = std::string(target);
      t.pendingLength = 0;
    } else {
      sink.replacement = std::move(file);
    }
    return 0;
  }
  // A later source of the same concatenation writes on into the pending file.
  if (t.pending && EqualNoCase(t.pendingTarget, target)) {
    sink.handle = t.pending->handle();
    return 0;
  }
  if (ReadOnlyFile(target)) return os::kErrorAccessDenied;
  sink.ownsHandle = true;
  if (int error = os::OpenFile(target, os::OpenMode::ReadWrite, sink.handle)) return error;
  std::int64_t end = 0;
  os::SeekHandle(sink.handle, 0, 2, end);
  sink.inPlace = true;
  // Recorded once for each target, so the length is the one before this command's first append. If
  // the third source fails, what the first two added is cut off as well.
  if (!EqualNoCase(t.undo.target, target)) {
    t.undo = Transfer::AppendUndo{std::string(target), end, -1, {}};
    sink.firstInPlace = true;
  }
  return 0;
}

// The append position in ASCII mode: the first Ctrl+Z, else the end.
int FindAsciiEnd(os::Handle h, std::int64_t& position) {
  std::int64_t ignored = 0;
  os::SeekHandle(h, 0, 0, ignored);
  std::array<char, kBlock> block;
  position = 0;
  for (;;) {
    std::size_t got = 0;
    if (int error = os::ReadHandle(h, block.data(), block.size(), got)) return error;
    const std::string_view data(block.data(), got);
    // The offset found is relative to the block, so the earlier blocks are added: a Ctrl+Z at
    // offset 10 of the second full block gives 65520 + 10 = 65530.
    const std::size_t z = data.find(kCtrlZ);
    if (z != std::string_view::npos) {
      position += static_cast<std::int64_t>(z);
      return 0;
    }
    if (got == 0) return 0;
    position += static_cast<std::int64_t>(got);
  }
}

// Undoes what a failed transfer wrote.
void Abandon(Sink& sink, Transfer& t) {
  if (sink.replacement) sink.replacement->Discard();
  if (sink.inPlace) {
    // The length goes back first, then the overwritten tail. With length 100 and a Ctrl+Z at 90,
    // the file is cut to 100 and bytes 90 to 99 are written again.
    os::TruncateHandle(sink.handle, t.undo.length);
    std::int64_t at = 0;
    std::size_t written = 0;
    if (t.undo.tailAt >= 0 && os::SeekHandle(sink.handle, t.undo.tailAt, 0, at) == 0)
      os::WriteHandle(sink.handle, t.undo.tail.data(), t.undo.tail.size(), written);
  }
  // Drops the whole concatenation, including the sources already added to it. The Sink does not
  // own this handle, so its destructor leaves it alone.
  if (t.pending && sink.handle == t.pending->handle()) {
    t.pending.reset();
    t.pendingTarget.clear();
  }
}

int BlockCopy(std::string_view target, std::string_view source, Transfer& t) {
  const bool sourceDevice = t.mode & (kModeSourceDevice | kModeSourcePipe);
  const bool targetDevice = t.mode & (kModeTargetDevice | kModeTargetPipe);
  os::Handle in = -1;
  if (int error = os::OpenFile(source, os::OpenMode::Read, in)) return ReportError(error, source);
  struct Closer {
    os::Handle h;
    ~Closer() { os::CloseHandle(h); }
  } closeIn{in};
  const std::uint8_t sourceBits = sourceDevice ? 0 : SourceAttributes(source, t);

  // What the command wrote before goes out first, in case the target is the screen.
  if (targetDevice) FlushOutput();
  Sink sink;
  if (int error = OpenSink(target, t, sink)) return ReportError(error, target);
  const bool asciiIn = t.mode & kModeSourceAscii;
  const bool asciiOut = t.mode & kModeTargetAscii;

  // Append positioning.
  std::int64_t position = 0;
  // The position left by the previous source is preferred, and the target is searched only for the
  // first append. A first write starts at 0, and devices have no position.
  if (!(t.mode & kModeFirstWrite) && !targetDevice) {
    int error = 0;
    if (t.appendPosition >= 0)
      position = t.appendPosition;
    else if (asciiOut)
      error = FindAsciiEnd(sink.handle, position);
    else
      error = os::SeekHandle(sink.handle, 0, 2, position);
    if (error) {
      Abandon(sink, t);
      return ReportError(error, target);
    }
  }
  if (!targetDevice) {
    std::int64_t at = 0;
    // An ASCII append writes over the Ctrl+Z and what follows it: kept for a failure.
    const std::int64_t length = t.undo.length;
    // Only the first append sees the file as it was before the command. A binary append starts at
    // the end, so length equals position and there is nothing to keep.
    if (sink.firstInPlace && length > position && length - position <= static_cast<std::int64_t>(kBlock)) {
      std::string& tail = t.undo.tail;
      tail.resize(static_cast<std::size_t>(length - position));
      std::size_t got = 0;
      // tailAt stays -1 unless the whole tail was read, so Abandon does not write back a partial
      // one.
      if (os::SeekHandle(sink.handle, position, 0, at) == 0 &&
          os::ReadHandle(sink.handle, tail.data(), tail.size(), got) == 0 && got == tail.size())
        t.undo.tailAt = position;
    }
    // Needed in every case, since measuring the length, searching for Ctrl+Z and reading the tail
    // all move the handle.
    os::SeekHandle(sink.handle, position, 0, at);
  }

  int result = 0;
  // Without ASCII on either side no byte needs looking at, so the data is passed from handle to
  // handle. onSource tells which of the two names an error belongs to.
  if (!asciiIn && !asciiOut) {
    std::uint64_t copied = 0;
    bool onSource = false;
    const int error = os::CopyHandleData(in, sink.handle, copied, StopRequested, onSource);
    position += static_cast<std::int64_t>(copied);
    if (error == os::kErrorInterrupted) {
      Abandon(sink, t);
      return Cancelled();
    }
    if (error == os::kErrorDiskFull && targetDevice) {
      // A device that takes no more ends the copy quietly.
    } else if (error == os::kErrorDiskFull) {
      Abandon(sink, t);
      return DiskFull(target, t);
    } else if (error) {
      Abandon(sink, t);
      return ReportError(error, onSource ? source : target);
    }
  } else {
    std::string block(sourceDevice ? kDeviceBlock : kBlock, '\0');
    for (bool end = false; !end;) {
      if (StopRequested()) {
        Abandon(sink, t);
        return Cancelled();
      }
      std::size_t got = 0;
      if (int error = os::ReadHandle(in, block.data(), block.size(), got)) {
        Abandon(sink, t);
        if (error == os::kErrorInterrupted) return Cancelled();
        return ReportError(error, source);
      }
      std::string_view data(block.data(), got);
      if (asciiIn) {
        const std::size_t z = data.find(kCtrlZ);
        if (z != std::string_view::npos) {
          data = data.substr(0, z);
          end = true;
        }
      }
      // Binary input ends only here, on an empty read; ASCII input may end earlier at a Ctrl+Z.
      if (got == 0) end = true;
      // Counted before the closing Ctrl+Z is added, so the next source writes over it. Sources of
      // 5 and 3 bytes leave positions 5 and 8, and the file ends with a single Ctrl+Z at offset 8.
      position += static_cast<std::int64_t>(data.size());
      std::string out(data);
      if (asciiOut && end && !targetDevice) out += kCtrlZ;
      std::size_t written = 0;
      const int error = out.empty() ? 0 : os::WriteHandle(sink.handle, out.data(), out.size(), written);
      // A short write without an error is treated below as a full disk, except on a device, where
      // it just ends the copy.
      if (error == 0 && written == out.size()) continue;
      if (targetDevice) break;
      Abandon(sink, t);
      if (error == 0 || error == os::kErrorDiskFull) return DiskFull(target, t);
      return ReportError(error, target);
    }
  }
  t.appendPosition = position;
  // More sources may follow, so attributes and commit are left to FinishTransfer.
  if (t.pending && sink.handle == t.pending->handle()) {
    t.pendingLength = position;
    return result;
  }
  if (sink.replacement) {
    // Set through the handle before the commit, so the file already has its attributes when it
    // takes the target's name.
    os::WriteHandleAttributes(sink.handle,
                              sourceDevice ? std::uint8_t{os::kAttrArchive} : TargetAttributes(sourceBits, t.mode));
    if (int error = sink.replacement->Commit(false)) return ReportError(error, target);
  }
  return result;
}

}  // namespace

// Changes t.mode as well as returning a plan, so it has to run before BlockCopy reads the mode.
CopyPlan PlanCopy(std::string_view target, std::string_view source, Transfer& t) {
  CopyPlan plan;
  const bool sourceSpecial = t.mode & (kModeSourceDevice | kModeSourcePipe);
  const bool targetSpecial = t.mode & (kModeTargetDevice | kModeTargetPipe);
  const auto refuse = [&](int error, std::string_view name) {
    plan.refusal = error;
    plan.refusalName = std::string(name);
    // Moves the plan out, so each use of refuse must return at once.
    return std::move(plan);
  };
  if (EqualNoCase(source, target)) return refuse(kCopyToItself, source);
  os::TargetState state;
  if (!sourceSpecial && !targetSpecial) {
    state = os::InspectTarget(source, target);
    // Catches one file under two names. A pending target is exempt: its old contents are still
    // untouched on disk and can be read as a source.
    if (state.sameFile && !(t.pending && EqualNoCase(t.pendingTarget, target))) return refuse(kCopyToItself, source);
  }
  // Mode completion: one side's ASCII or binary choice holds for the other.
  if ((t.mode & (kModeSourceAscii | kModeSourceBinary)) && !(t.mode & (kModeTargetAscii | kModeTargetBinary)))
    t.mode |= (t.mode & kModeSourceAscii) ? kModeTargetAscii : kModeTargetBinary;
  else if ((t.mode & (kModeTargetAscii | kModeTargetBinary)) && !(t.mode & (kModeSourceAscii | kModeSourceBinary)))
    t.mode |= (t.mode & kModeTargetAscii) ? kModeSourceAscii : kModeSourceBinary;
  // A device or pipe is read as ASCII unless binary was chosen, so that a Ctrl+Z can end the
  // input.
  if (sourceSpecial && !(t.mode & kModeSourceBinary)) t.mode |= kModeSourceAscii;
  if (targetSpecial) {
    // Setting the first-write bit keeps devices and pipes away from the append logic.
    t.mode |= kModeFirstWrite;
    if (!(t.mode & kModeTargetBinary)) t.mode |= kModeSourceAscii | kModeTargetAscii;
  }
  const bool ascii = t.mode & (kModeSourceAscii | kModeTargetAscii);
  // A whole-file copy needs a first write in binary mode between ordinary files; anything else
  // goes through BlockCopy.
  const bool fast = (t.mode & kModeFirstWrite) && !(t.mode & kModeSpecial) && !ascii && !EqualNoCase(source, "con");
  if (!fast) return plan;
  // Checked only for the whole-file copy, as OpenSink makes its own check for the block copy.
  if (state.readOnly) return refuse(os::kErrorAccessDenied, target);
  plan.whole = true;
  os::WholeFileCopy& how = plan.how;
  // An uninspected target is not claimed to be missing, since nothing is known about it.
  how.targetMissing = state.inspected && !state.exists;
  how.noUserAttributes = t.sourceWithoutUserAttributes;
  how.attributes = TargetAttributes(SourceAttributes(source, t), t.mode);
  how.verify = os::VerifyOn();
  how.attributeErrorsFail = (t.mode & kModeAttributeErrors) != 0;
  plan.names = os::HostNamesOfCopy(source, target, how.targetMissing);
  return plan;
}

int ReportWholeCopy(int error, std::string_view target, std::string_view source, const CopyPlan& plan, Transfer& t) {
  if (error == 0) return 0;
  if (error == os::kErrorInterrupted) return Cancelled();
  if (error == os::kErrorDiskFull) return DiskFull(target, t);
  return ReportError(error, plan.how.failedOnSource ? source : target);
}

int CopyOneFile(std::string_view target, std::string_view source, Transfer& t) {
  CopyPlan plan = PlanCopy(target, source, t);
  if (plan.refusal) return ReportError(plan.refusal, plan.refusalName);
  if (!plan.whole) return BlockCopy(target, source, t);
  const int error = os::CopyWholeHostFile(plan.names, plan.how, StopRequested);
  return ReportWholeCopy(error, target, source, plan, t);
}

int FinishTransfer(Transfer& t) {
  if (!t.pending) return 0;
  // Moved out first, so the Transfer holds no pending file afterwards, even when the commit fails.
  std::unique_ptr<os::ReplacementFile> file = std::move(t.pending);
  const std::string target = std::move(t.pendingTarget);
  t.pendingTarget.clear();
  // A joined file has no single source to take hidden or system from, so it gets archive alone.
  os::WriteHandleAttributes(file->handle(), os::kAttrArchive);
  if (int error = file->Commit(false)) return ReportError(error, target);
  return 0;
}

}  // namespace kesh
