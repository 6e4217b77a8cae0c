// The InheritSegment: the batch state a pipe's child shell takes over, and
// the rest of the line it hands back.
#include "core/inherit.h"
#include "core/forked_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch.h"
#include "core/redirect.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "os/process.h"
#include "os/shared_memory.h"

namespace kesh {

namespace {

constexpr std::size_t kFramesOffset = 30;
constexpr std::size_t kFrameSize = 50;
constexpr std::size_t kMaxInheritedArgs = 255;

struct ChildState {
  os::SharedMemory segment;
  bool hidden = false;
};
ChildState& Child() {
  static ChildState state;
  return state;
}

template <typename T>
void Put(std::byte* base, std::size_t& at, T value) {
  std::memcpy(base + at, &value, sizeof value);
  at += sizeof value;
}
template <typename T>
T Get(const std::byte* base, std::size_t& at) {
  T value;
  std::memcpy(&value, base + at, sizeof value);
  at += sizeof value;
  return value;
}

}  // namespace

void WriteInheritance(std::byte* base) {
  std::memset(base, 0, kInheritSegmentSize);
  const BatchState& state = Batch();
  std::size_t at = 0;
  Put<std::int16_t>(base, at, static_cast<std::int16_t>(state.level));
  Put<std::uint16_t>(base, at, state.startMode);
  Put<std::uint16_t>(base, at, state.interrupts);
  Put<std::uint8_t>(base, at, state.interactiveEcho);
  Put<std::uint32_t>(base, at, state.flowState);
  for (std::size_t i = 0; i < kMaxBatchLevels; ++i) {
    const BatchFrame& f = BatchFrames()[i];
    at = kFramesOffset + i * kFrameSize;
    Put<std::int16_t>(base, at, static_cast<std::int16_t>(f.shift));
    Put<std::int32_t>(base, at, f.position);
    Put<std::uint16_t>(base, at, f.line);
    Put<std::int16_t>(base, at, static_cast<std::int16_t>(f.gosubDepth));
    Put<std::uint16_t>(base, at, f.echo);
    Put<std::uint8_t>(base, at, f.flags);
    Put<std::int32_t>(base, at, f.exitCode);
  }
  if (!BatchRunning()) return;
  // The name, then each argument, NUL-terminated, ended by an empty string;
  // what does not fit is left out.
  const BatchFrame& frame = CurrentFrame();
  std::size_t pos = kNamesOffset;
  const std::size_t limit = kNamesOffset + kNamesSize - 1;
  auto add = [&](const std::string& s) {
    if (s.empty() || pos + s.size() + 1 > limit) return false;
    std::memcpy(base + pos, s.data(), s.size());
    pos += s.size() + 1;
    return true;
  };
  if (add(frame.name))
    for (const std::string& a : frame.args)
      if (!add(a)) break;
}

void ReadInheritance(const std::byte* base) {
  BatchState& state = Batch();
  std::size_t at = 0;
  state.level = Get<std::int16_t>(base, at);
  state.startMode = Get<std::uint16_t>(base, at);
  state.interrupts = Get<std::uint16_t>(base, at);
  state.interactiveEcho = Get<std::uint8_t>(base, at);
  state.flowState = Get<std::uint32_t>(base, at);
  if (state.level >= kMaxBatchLevels) state.level = kMaxBatchLevels - 1;
  for (std::size_t i = 0; i < kMaxBatchLevels; ++i) {
    BatchFrame& f = BatchFrames()[i];
    f = BatchFrame{};
    at = kFramesOffset + i * kFrameSize;
    f.shift = Get<std::int16_t>(base, at);
    f.position = Get<std::int32_t>(base, at);
    f.line = Get<std::uint16_t>(base, at);
    f.gosubDepth = Get<std::int16_t>(base, at);
    f.echo = Get<std::uint16_t>(base, at);
    f.flags = Get<std::uint8_t>(base, at);
    f.exitCode = Get<std::int32_t>(base, at);
    f.handle = -1;
  }
  if (state.level < 0) return;
  BatchFrame& frame = CurrentFrame();
  std::size_t pos = kNamesOffset;
  const std::size_t end = kNamesOffset + kNamesSize;
  std::vector<std::string> names;
  while (pos < end && names.size() <= kMaxInheritedArgs) {
    const char* s = reinterpret_cast<const char*>(base + pos);
    const std::size_t len = strnlen(s, end - pos);
    if (len == 0 || pos + len >= end) break;
    names.emplace_back(s, len);
    pos += len + 1;
  }
  if (names.empty()) return;
  frame.name = names.front();
  frame.args.assign(names.begin() + 1, names.end());
}

void ForgetInheritedPipe() {
  os::CloseSharedMemory(Child().segment);  // a forked copy leaves the parent's hold alone
  Child() = ChildState{};
}

void AdoptPipeSegment(os::SharedMemory segment) { Child().segment = std::move(segment); }

bool PipeSegmentAdopted() { return Child().segment.IsOpen(); }

void InheritPipeState() {
  ChildState& child = Child();
  // A copy made by fork has the segment mapped already; a new program image
  // finds it by the name in KESH16INHERIT.
  std::string name = FindEnvVar("KESH16INHERIT").value_or("");
  if (name.empty() && !child.segment.IsOpen()) name = os::TakeStartupVariable("KESH16INHERIT");
  SetEnvVar("KESH16INHERIT", "");
  if (!child.segment.IsOpen()) {
    if (name.empty() || os::OpenSharedMemory(name, child.segment) != 0) return;
    // Both shells have it mapped now: without its name it goes with the last
    // of them, whatever signal ends either.
    os::DropSharedMemoryName(child.segment);
  }
  ReadInheritance(child.segment.base);
  // The name area is also the hand-back area: a child that ends without
  // handing anything back (a REM, an error, a break) must not leave the
  // batch file's name there for the parent to run.
  std::memset(child.segment.base + kNamesOffset, 0, kHandBackSize);
  TheShell().isPipeChild = true;
}

bool HandBackRest(std::string_view rest) {
  ChildState& child = Child();
  if (child.hidden || !child.segment.IsOpen() || PipeChildrenRunning()) return false;
  std::byte* area = child.segment.base + kNamesOffset;
  std::memset(area, 0, kHandBackSize);
  std::memcpy(area, rest.data(), std::min(rest.size(), kHandBackSize - 1));
  const std::int32_t status = TheShell().lastStatus;
  std::memcpy(child.segment.base + kHandedBackStatus, &status, sizeof status);
  child.segment.base[kHandedBackFlag] = std::byte{1};
  os::CloseSharedMemory(child.segment);
  return true;
}

void HandBack(std::string_view rest) { HandBackRest(rest); }

bool CanHandBack() {
  const ChildState& child = Child();
  return !child.hidden && child.segment.IsOpen() && !PipeChildrenRunning();
}

void NoteRunInPlace(std::string_view shownName, std::uint8_t lineEnds, bool on) {
  std::byte* base = Child().segment.base;
  std::byte* area = base + kNamesOffset;
  std::memset(area, 0, kHandBackSize);
  if (on) std::memcpy(area, shownName.data(), std::min(shownName.size(), kHandBackSize - 1));
  base[kRanInPlaceLineEnds] = std::byte{lineEnds};
  base[kRanInPlaceFlag] = std::byte{on ? std::uint8_t{1} : std::uint8_t{0}};
}

namespace {
bool gFinalPipeCommand = false;
}  // namespace

FinalPipeCommand::FinalPipeCommand(bool final) : before_(gFinalPipeCommand) { gFinalPipeCommand = final; }
FinalPipeCommand::~FinalPipeCommand() { gFinalPipeCommand = before_; }

bool TakeFinalPipeCommand() { return std::exchange(gFinalPipeCommand, false); }

bool HidePipeState() {
  const bool was = Child().hidden;
  Child().hidden = true;
  return was;
}

void RestorePipeState(bool hidden) { Child().hidden = hidden; }

}  // namespace kesh
