// The alias, history and directory-history lists in named shared segments,
// global to all sessions or local to one, and the other resources AttachLists
// sets up. Until they are attached (and after they are released) each list
// lives in a private block of its own.
#include <algorithm>

#include "config/options.h"
#include "core/messages.h"
#include "core/shell.h"
#include "lists/lists.h"
#include "lists/segment_names.h"
#include "os/errors.h"

namespace kesh {
namespace {

struct SegmentList {
  os::SharedMemory segment;
  std::vector<char> privateBlock = std::vector<char>(os::kSegmentMapSize, '\0');
  std::uint32_t privateSize;
  StringList list;

  SegmentList(ListKind kind, std::uint32_t size) : privateSize(size) {
    list = StringList{std::span<char>(privateBlock), &privateSize, kind, nullptr};
  }
  void UsePrivate() {
    std::fill(privateBlock.begin(), privateBlock.end(), '\0');
    list.bytes = std::span<char>(privateBlock);
    list.size = &privateSize;
  }
};

SegmentList& Aliases() {
  static SegmentList aliases(ListKind::Alias, kAliasSegmentSize);
  return aliases;
}
SegmentList& History() {
  static SegmentList history(ListKind::Plain, 1024);
  return history;
}
SegmentList& DirHistory() {
  static SegmentList dirHistory(ListKind::Plain, 256);
  return dirHistory;
}

os::NamedQueue& Queue() {
  static os::NamedQueue queue;
  return queue;
}

// Opens the segment of that name or creates it with size: 0 or a system error.
int OpenOrCreate(const std::string& name, std::size_t size, os::SharedMemory& segment) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int error = os::OpenSharedMemory(name, segment);
    if (error != os::kErrorFileNotFound) return error;
    error = os::CreateSharedMemory(name, segment, size);
    if (error != os::kErrorAlreadyExists) return error;   // another shell created it meanwhile
  }
  return os::kErrorNotEnoughMemory;
}

// 0, or the error that ends the shell.
int Attach(SegmentList& target, const std::string& name, std::size_t size) {
  os::CloseSharedMemory(target.segment);
  const int error = OpenOrCreate(name, size, target.segment);
  if (error == os::kErrorAccessDenied) {
    // Someone else's object under our name: report it and keep a private list.
    ReportError(error, name);
    target.UsePrivate();
    target.privateSize = static_cast<std::uint32_t>(size);
    return 0;
  }
  if (error) {
    ReportError(os::kErrorNotEnoughMemory);
    return os::kErrorNotEnoughMemory;
  }
  target.list.bytes = std::span<char>(reinterpret_cast<char*>(target.segment.base), os::kSegmentMapSize);
  target.list.size = os::SegmentSizeWord(target.segment);
  return 0;
}

void Detach(SegmentList& target) {
  if (!target.segment.IsOpen()) return;
  target.UsePrivate();
  os::CloseSharedMemory(target.segment);
}

}  // namespace

StringList& AliasList() { return Aliases().list; }

std::optional<std::string> FindAlias(std::string_view name) {
  if (auto value = ListLookup(AliasList(), name)) return std::string(*value);
  return std::nullopt;
}
StringList& HistoryList() { return History().list; }
StringList& DirHistoryList() { return DirHistory().list; }

bool IsSharedList(const StringList& list) {
  return &list == &Aliases().list || &list == &History().list || &list == &DirHistory().list;
}

os::NamedQueue& TerminationQueue() { return Queue(); }
void CloseTerminationQueue() { os::CloseQueue(Queue()); }

int AttachLists() {
  SessionOptions& options = Options();
  Shell& shell = TheShell();
  options.EnvironmentSize = static_cast<std::uint16_t>(std::min<std::size_t>(EnvList().Size(), 0xFFFF));
  EnvList().sizeOption = &options.EnvironmentSize;

  const std::int64_t session = shell.process.sessionId;
  const std::size_t historySize = std::clamp<std::size_t>(options.History, 256, 8192);
  const std::size_t dirHistorySize = std::clamp<std::size_t>(options.DirHistory, 256, 8192);
  if (int e = Attach(Aliases(), ListSegmentName('A', options.LocalAliases, session), kAliasSegmentSize)) return e;
  if (int e = Attach(History(), ListSegmentName('H', options.LocalHistory, session), historySize)) return e;
  if (int e = Attach(DirHistory(), ListSegmentName('D', options.LocalDirHistory, session), dirHistorySize))
    return e;
  Aliases().list.sizeOption = &options.AliasSize;
  options.AliasSize = static_cast<std::uint16_t>(std::min<std::size_t>(AliasList().Size(), 0xFFFF));

  os::CloseQueue(Queue());
  os::CreateQueue(TerminationQueueName(session, shell.process.processId), Queue());

  if (options.DescriptionName != kNotSet) SetDescriptionFileName(OptionText(options.DescriptionName));
  SetEnvVar("COMSPEC", shell.shellPath);
  SaveShellSegment();
  return 0;
}

void ReleaseLists() {
  Detach(Aliases());
  Detach(History());
  Detach(DirHistory());
  os::CloseQueue(Queue());
  ReleaseShellSegment();
}

}  // namespace kesh
