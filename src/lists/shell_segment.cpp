// The per-shell segment: each shell of a session numbers itself by the first
// free "SHELLsss.nnn" name and keeps a copy of its options record there (string
// area and key map inside it), from which the next shell of the session starts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "config/ini.h"
#include "config/options.h"
#include "core/commands.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "lists/segment_names.h"
#include "os/errors.h"

namespace kesh {
namespace {

static_assert(std::is_trivially_copyable_v<SessionOptions>, "the options record is copied as bytes");
// After the options record: one byte per internal command, set when SETDOS
// /I disabled it, so the disabled commands travel with the settings too (a
// pipe's child shell must not run an internal TEE that was switched off).
constexpr std::size_t kDisabledOffset = sizeof(SessionOptions);
constexpr std::size_t kRecordSize = kDisabledOffset + 128;
static_assert(kRecordSize <= os::kSegmentMapSize);

void SaveDisabled(std::byte* base) {
  const std::size_t count = std::min<std::size_t>(Commands().size(), kRecordSize - kDisabledOffset);
  for (std::size_t i = 0; i < count; ++i)
    base[kDisabledOffset + i] = std::byte{CommandDisabled(static_cast<int>(i)) ? std::uint8_t{1} : std::uint8_t{0}};
}

void LoadDisabled(const std::byte* base) {
  const std::size_t count = std::min<std::size_t>(Commands().size(), kRecordSize - kDisabledOffset);
  for (std::size_t i = 0; i < count; ++i)
    SetCommandDisabled(static_cast<int>(i), base[kDisabledOffset + i] == std::byte{1});
}

os::SharedMemory& OwnSegment() {
  static os::SharedMemory segment;
  return segment;
}

bool ValidOptions(const SessionOptions& record) {
  return record.Signature == kOptionsSignature && record.stringAreaUsed <= kStringAreaSize &&
         record.keyMapCount <= kKeyMapCapacity;
}

bool ValidRecord(const os::SharedMemory& segment, SessionOptions& record) {
  if (os::SegmentSize(segment) < sizeof(SessionOptions)) return false;
  std::memcpy(&record, segment.base, sizeof record);
  return ValidOptions(record);
}

bool Inherit(std::int64_t session, int parent) {
  os::SharedMemory segment;
  if (os::OpenSharedMemory(ShellSegmentName(session, parent), segment) != 0) return false;
  SessionOptions record;
  const bool valid = ValidRecord(segment, record);
  if (valid && os::SegmentSize(segment) >= kRecordSize) LoadDisabled(segment.base);
  os::CloseSharedMemory(segment);
  if (valid) Options() = record;
  return valid;
}

void StartWithDefaults() {
  SessionOptions& options = Options();
  options.stringAreaUsed = 0;
  options.keyMapCount = 4;
  SetDefaults(options);
  options.Signature = kOptionsSignature;
  options.BootDrive = TheShell().process.bootDrive;
}

// The first free number of the session: its segment is created in own.
// held: a number this process holds (not asked about), or -1.
int NumberShellSegment(std::int64_t session, os::SharedMemory& own, int held = -1) {
  int number = 0;
  int created = os::kErrorAlreadyExists;
  for (; number < 1000; ++number) {
    if (number == held) continue;
    created = os::CreateSharedMemory(ShellSegmentName(session, number), own, kRecordSize);
    if (created != os::kErrorAlreadyExists) break;  // held by a running shell: the next number
  }
  if (created != 0) own = os::SharedMemory{};  // goes on without one; nothing is saved later
  return number;
}

// A number taken for this shell before it started (a pipe child made by fork).
struct Reserved {
  os::SharedMemory segment;
  int number = -1;
  // The record of the number before it, when that is the parent's: what the
  // parent saved there just before the fork, its options as the copy had them.
  std::optional<SessionOptions> previousRecord;
};
Reserved& ReservedNumber() {
  static Reserved reserved;
  return reserved;
}
bool gNumberHeldByParent = false;

}  // namespace

void AttachShellSegment() {
  Shell& shell = TheShell();
  if (shell.process.processId == 0) shell.process = os::ReadProcessInfo();
  const std::int64_t session = shell.process.sessionId;
  os::SharedMemory& own = OwnSegment();
  os::CloseSharedMemory(own);

  // One creation lock for the numbering and the parent's record (a number
  // reserved with the record known needs neither).
  std::optional<os::SharedObjectsLock> lock;
  const Reserved& known = ReservedNumber();
  if (known.number < 0 || !known.previousRecord) lock.emplace();
  int number = 0;
  gNumberHeldByParent = false;
  std::optional<SessionOptions> previousRecord;
  if (Reserved& reserved = ReservedNumber(); reserved.number >= 0) {
    own = std::move(reserved.segment);
    number = reserved.number;
    previousRecord = reserved.previousRecord;
    reserved = Reserved{};
    gNumberHeldByParent = own.IsOpen();
  } else {
    number = NumberShellSegment(session, own);
  }
  if (number > 0 && previousRecord && ValidOptions(*previousRecord)) {
    Options() = *previousRecord;  // the disabled commands are the parent's already
    shell.inheritedOptions = true;
  } else {
    shell.inheritedOptions = number > 0 && Inherit(session, number - 1);
  }
  if (!shell.inheritedOptions) StartWithDefaults();
  Options().ShellNumber = static_cast<std::uint16_t>(number);
}

ReservedShellNumber ReserveShellNumber() {
  ReservedShellNumber out;
  const bool ownHeld = OwnSegment().IsOpen();
  const int own = Options().ShellNumber;
  os::SharedObjectsLock lock;
  out.number = NumberShellSegment(TheShell().process.sessionId, out.segment, ownHeld ? own : -1);
  out.afterParent = ownHeld && out.number == own + 1;
  return out;
}

void AdoptShellNumber(ReservedShellNumber reserved, const SessionOptions& parentOptions) {
  os::TakeOverSharedMemory(reserved.segment);
  Reserved& adopted = ReservedNumber();
  adopted = Reserved{std::move(reserved.segment), reserved.number, std::nullopt};
  if (reserved.afterParent) adopted.previousRecord = parentOptions;
}

bool ShellNumberHeldByParent() { return gNumberHeldByParent && OwnSegment().IsOpen(); }

void SaveShellSegment() {
  os::SharedMemory& own = OwnSegment();
  if (!own.IsOpen()) return;
  std::memcpy(own.base, &Options(), sizeof(SessionOptions));
  SaveDisabled(own.base);
}

void ReleaseShellSegment(bool processEnding) {
  gNumberHeldByParent = false;
  os::CloseSharedMemory(OwnSegment(), processEnding);
}

}  // namespace kesh
