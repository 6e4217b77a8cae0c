// The per-shell segment: each shell of a session numbers itself by the first
// free "SHELLsss.nnn" name and keeps a copy of its options record there (string
// area and key map inside it), from which the next shell of the session starts.
#include <cstring>
#include <type_traits>

#include "config/ini.h"
#include "config/options.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "lists/segment_names.h"
#include "os/errors.h"

namespace kesh {
namespace {

static_assert(std::is_trivially_copyable_v<SessionOptions>, "the options record is copied as bytes");
static_assert(sizeof(SessionOptions) <= os::kSegmentMapSize);

os::SharedMemory& OwnSegment() {
  static os::SharedMemory segment;
  return segment;
}

bool ValidRecord(const os::SharedMemory& segment, SessionOptions& record) {
  if (os::SegmentSize(segment) < sizeof(SessionOptions)) return false;
  std::memcpy(&record, segment.base, sizeof record);
  return record.Signature == kOptionsSignature && record.stringAreaUsed <= kStringAreaSize &&
         record.keyMapCount <= kKeyMapCapacity;
}

bool Inherit(std::int64_t session, int parent) {
  os::SharedMemory segment;
  if (os::OpenSharedMemory(ShellSegmentName(session, parent), segment) != 0) return false;
  SessionOptions record;
  const bool valid = ValidRecord(segment, record);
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

}  // namespace

void AttachShellSegment() {
  Shell& shell = TheShell();
  if (shell.process.processId == 0) shell.process = os::ReadProcessInfo();
  const std::int64_t session = shell.process.sessionId;
  os::SharedMemory& own = OwnSegment();
  os::CloseSharedMemory(own);

  // One creation lock for the numbering and the parent's record.
  os::SharedObjectsLock lock;
  int number = 0;
  int created = os::kErrorAlreadyExists;
  for (; number < 1000; ++number) {
    created = os::CreateSharedMemory(ShellSegmentName(session, number), own, sizeof(SessionOptions));
    if (created != os::kErrorAlreadyExists) break;  // held by a running shell: the next number
  }
  if (created != 0) own = os::SharedMemory{};  // goes on without one; nothing is saved later

  shell.inheritedOptions = number > 0 && Inherit(session, number - 1);
  if (!shell.inheritedOptions) StartWithDefaults();
  Options().ShellNumber = static_cast<std::uint16_t>(number);
}

void SaveShellSegment() {
  os::SharedMemory& own = OwnSegment();
  if (own.IsOpen()) std::memcpy(own.base, &Options(), sizeof(SessionOptions));
}

void ReleaseShellSegment() { os::CloseSharedMemory(OwnSegment()); }

}  // namespace kesh
