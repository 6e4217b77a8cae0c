// The alias, history and directory-history lists in named shared segments,
// global to all sessions or local to one, and the other resources AttachLists
// sets up. Until they are attached (and after they are released) each list
// lives in a private block of its own.
#include "core/forked_state.h"
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "config/options.h"
#include "core/messages.h"
#include "core/shell.h"
#include "lists/history.h"
#include "lists/lists.h"
#include "lists/segment_names.h"
#include "os/errors.h"

namespace kesh {
namespace {

struct SegmentList {
  os::SharedMemory segment;
  // Left to the zero-filling of static storage: a constructor that cleared
  // 64 KB would touch every page of it at each start-up.
  std::array<char, os::kSegmentMapSize> privateBlock;
  std::uint32_t privateSize;
  StringList list;
  // A list attached on its first use: the segment's name and size, chosen
  // when the lists were attached.
  std::string deferredName;
  std::size_t deferredSize = 0;
  std::uint32_t attachedSize = 0;  // the segment's size when it was attached

  SegmentList(ListKind kind, std::uint32_t size) : privateSize(size) {
    list = StringList{std::span<char>(privateBlock), &privateSize, kind, nullptr};
  }
  void UsePrivate() {
    // Entries never reach past the list's size, so only that part held any.
    std::fill_n(privateBlock.begin(), std::min<std::size_t>(privateSize, privateBlock.size()), '\0');
    list.bytes = std::span<char>(privateBlock);
    list.size = &privateSize;
    list.sequence = nullptr;
  }
};

// Static storage, never on the heap: see privateBlock.
SegmentList& Aliases() {
  static SegmentList aliases(ListKind::Alias, kAliasSegmentSize);
  return aliases;
}
SegmentList& History() {
  static SegmentList history(ListKind::Plain, 1024);
  return history;
}
SegmentList& DirHistory() {
  static SegmentList dirHistory(ListKind::Directories, 256);
  return dirHistory;
}

// The termination queue is created on its first use: most shells never start
// a session, and creating it cost every start-up (every pipe) a FIFO.
struct TerminationQueueState {
  os::NamedQueue queue;
  std::string name;  // set while the lists are attached
};

TerminationQueueState& Queue() {
  static TerminationQueueState state;
  return state;
}

// The list lives in the segment now open.
void UseSegment(SegmentList& target) {
  target.attachedSize = static_cast<std::uint32_t>(os::SegmentSize(target.segment));
  target.list.bytes = std::span<char>(reinterpret_cast<char*>(target.segment.base), os::kSegmentMapSize);
  target.list.size = os::SegmentSizeWord(target.segment);
  target.list.sequence = os::SegmentSequenceWord(target.segment);
}

// Opens the segment of that name or creates it with size: 0 or a system error.
int OpenOrCreate(const std::string& name, std::size_t size, os::SharedMemory& segment, bool* created = nullptr) {
  bool made = false;
  const int error = os::OpenOrCreateSharedMemory(name, segment, size, made);
  if (created && made) *created = true;
  return error;
}

// 0, or the error that ends the shell. A segment refused as someone else's
// leaves its name in refused, to be reported once the creation lock is free.
int Attach(SegmentList& target, const std::string& name, std::size_t size, std::vector<std::string>& refused,
           bool* created = nullptr) {
  os::CloseSharedMemory(target.segment);
  const int error = OpenOrCreate(name, size, target.segment, created);
  if (error == os::kErrorAccessDenied) {
    // Someone else's object under our name: keep a private list.
    refused.push_back(name);
    target.UsePrivate();
    target.privateSize = static_cast<std::uint32_t>(size);
    return 0;
  }
  if (error) return os::kErrorNotEnoughMemory;
  UseSegment(target);
  return 0;
}

void Detach(SegmentList& target, bool processEnding = false) {
  target.deferredName.clear();
  if (!target.segment.IsOpen()) return;
  target.UsePrivate();
  os::CloseSharedMemory(target.segment, processEnding);
}

// The history lists are attached on their first use: a shell that runs one
// command (every pipe's receiving side) never touches them.
void Defer(SegmentList& target, std::string name, std::size_t size) {
  Detach(target);
  target.deferredName = std::move(name);
  target.deferredSize = size;
}

SegmentList& AttachDeferred(SegmentList& target) {
  if (target.deferredName.empty()) return target;
  const std::string name = std::move(target.deferredName);
  target.deferredName.clear();
  std::vector<std::string> refused;
  int error = 0;
  bool created = false;
  {
    os::SharedObjectsLock lock;
    error = Attach(target, name, target.deferredSize, refused, &created);
  }
  for (const std::string& n : refused) ReportError(os::kErrorAccessDenied, n);
  if (error) {
    // Too late to end the shell: it goes on with a private list.
    ReportError(os::kErrorNotEnoughMemory);
    target.UsePrivate();
    target.privateSize = static_cast<std::uint32_t>(target.deferredSize);
  }
  // The shell that creates the global history starts it from the history file.
  if (!error && created && &target == &History() && !Options().LocalHistory) LoadHistoryFile(target.list);
  return target;
}

// A segment truncated under this shell (see os::SharedMemoryLost) is let go:
// the list goes on, empty, in private memory of its former size, as when a new
// shell finds such a segment, and the loss is reported once.
void DropLostSegments() {
  static unsigned seen = 0;
  if (os::SharedMemoryLosses() == seen) return;
  seen = os::SharedMemoryLosses();
  for (SegmentList* target : {&Aliases(), &History(), &DirHistory()}) {
    if (!os::SharedMemoryLost(target->segment)) continue;
    const std::string name = target->segment.name;
    target->privateSize = target->attachedSize;
    target->UsePrivate();
    os::CloseSharedMemory(target->segment);
    ReportError(os::kErrorAccessDenied, name);
  }
}

}  // namespace

StringList& AliasList() {
  DropLostSegments();
  return Aliases().list;
}

std::optional<std::string> FindAlias(std::string_view name) { return ListLookupCopy(AliasList(), name); }
StringList& HistoryList() {
  DropLostSegments();
  return AttachDeferred(History()).list;
}
StringList& DirHistoryList() {
  DropLostSegments();
  return AttachDeferred(DirHistory()).list;
}

bool IsSharedList(const StringList& list) {
  return &list == &Aliases().list || &list == &History().list || &list == &DirHistory().list;
}

os::NamedQueue& TerminationQueue() {
  TerminationQueueState& state = Queue();
  if (!state.queue.IsOpen() && !state.name.empty()) os::CreateQueue(state.name, state.queue);
  return state.queue;
}

void CloseTerminationQueue() {
  os::CloseQueue(Queue().queue);
  Queue().name.clear();
}

namespace {

// In a forked copy: the alias segment its parent held, which the parent
// holds until it has collected the copy.
struct HeldByParent {
  std::uint64_t device = 0, inode = 0;
};
HeldByParent& ParentAliases() {
  static HeldByParent held;
  return held;
}

// In a forked copy, until AttachLists: the parent's alias segment, held by
// the copy too, for a copy whose aliases go in the same segment.
os::SharedMemory& InheritedAliases() {
  static os::SharedMemory segment;
  return segment;
}

}  // namespace

void ForgetParentLists() {
  // The queue's name is the parent's: only its descriptor goes, with the rest.
  Queue() = TerminationQueueState{};
  SegmentList& aliases = Aliases();
  ParentAliases() =
      aliases.segment.IsOpen() ? HeldByParent{aliases.segment.device, aliases.segment.inode} : HeldByParent{};
  if (aliases.segment.IsOpen() && os::HoldInheritedSharedMemory(aliases.segment) == 0) {
    InheritedAliases() = std::move(aliases.segment);
    aliases.segment = os::SharedMemory{};
    aliases.UsePrivate();
  }
  for (SegmentList* target : {&Aliases(), &History(), &DirHistory()}) Detach(*target);
  ReleaseShellSegment();
  RecallPosition() = kNoEntry;
  StringList& pushd = PushdStack();
  std::fill(pushd.bytes.begin(), pushd.bytes.end(), '\0');
}

bool ListsOutliveProcess() {
  const os::SharedMemory& aliases = Aliases().segment;
  const bool aliasesHeld =
      !aliases.IsOpen() || (ParentAliases().inode != 0 && aliases.device == ParentAliases().device &&
                            aliases.inode == ParentAliases().inode);
  return aliasesHeld && !History().segment.IsOpen() && !DirHistory().segment.IsOpen() && !Queue().queue.IsOpen() &&
         ShellNumberHeldByParent();
}

int AttachLists() {
  SessionOptions& options = Options();
  Shell& shell = TheShell();
  options.EnvironmentSize = static_cast<std::uint16_t>(std::min<std::size_t>(EnvList().Size(), 0xFFFF));
  EnvList().sizeOption = &options.EnvironmentSize;
  SetEnvVar("COMSPEC", shell.shellPath);

  const std::int64_t session = shell.process.sessionId;
  const std::size_t historySize = std::clamp<std::size_t>(options.History, 256, 8192);
  const std::size_t dirHistorySize = std::clamp<std::size_t>(options.DirHistory, 256, 8192);
  std::vector<std::string> refused;
  int error = 0;
  const std::string aliasName = ListSegmentName('A', options.LocalAliases, session);
  if (os::SharedMemory& inherited = InheritedAliases(); inherited.IsOpen() && inherited.name == aliasName) {
    // The parent's, which it holds for as long as this copy lives.
    Aliases().segment = std::move(inherited);
    inherited = os::SharedMemory{};
    UseSegment(Aliases());
  } else {
    // One creation lock for opening or creating, not one for each.
    os::SharedObjectsLock lock;
    os::CloseSharedMemory(inherited);
    error = Attach(Aliases(), aliasName, kAliasSegmentSize, refused);
  }
  Defer(History(), ListSegmentName('H', options.LocalHistory, session), historySize);
  Defer(DirHistory(), ListSegmentName('D', options.LocalDirHistory, session), dirHistorySize);
  for (const std::string& name : refused) ReportError(os::kErrorAccessDenied, name);
  if (error) {
    ReportError(os::kErrorNotEnoughMemory);
    return error;
  }
  Aliases().list.sizeOption = &options.AliasSize;
  options.AliasSize = static_cast<std::uint16_t>(std::min<std::size_t>(AliasList().Size(), 0xFFFF));

  CloseTerminationQueue();
  Queue().name = TerminationQueueName(session, shell.process.processId);

  if (options.DescriptionName != kNotSet) SetDescriptionFileName(OptionText(options.DescriptionName));
  SaveShellSegment();
  return 0;
}

void ReleaseLists(bool processEnding) {
  os::SharedObjectsLock lock;
  Detach(Aliases(), processEnding);
  Detach(History(), processEnding);
  Detach(DirHistory(), processEnding);
  CloseTerminationQueue();
  ReleaseShellSegment(processEnding);
}

}  // namespace kesh
