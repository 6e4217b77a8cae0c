// Consistent reads of the shared lists without the lock: a change counter in
// the segment is odd while a writer (holding ListLock) changes the list. A
// reader copies what it needs and keeps the copy only when the counter was
// even and unchanged around it. The walks are bounded by the list's size, so
// a torn read is only ever thrown away, never a fault. After a few torn reads
// in a row the reader waits for the lock instead, so a busy list cannot starve
// it, and a count left odd by a writer that died is put right there.
#include <atomic>
#include <thread>

#include "lists/lists.h"

namespace kesh {
namespace {

constexpr int kOptimisticReads = 8;

std::atomic_ref<std::uint32_t> Counter(std::uint32_t* word) { return std::atomic_ref<std::uint32_t>(*word); }

template <class Read>
auto ReadConsistent(const StringList& list, Read read) -> decltype(read()) {
  if (!list.sequence) return read();
  for (int attempt = 0; attempt < kOptimisticReads; ++attempt) {
    const std::uint32_t before = Counter(list.sequence).load(std::memory_order_acquire);
    if (before % 2 == 0) {
      auto result = read();
      std::atomic_thread_fence(std::memory_order_acquire);
      if (Counter(list.sequence).load(std::memory_order_relaxed) == before) return result;
    }
    std::this_thread::yield();
  }
  ListLockGuard lock;
  if (Counter(list.sequence).load(std::memory_order_relaxed) % 2 != 0)
    Counter(list.sequence).fetch_add(1, std::memory_order_release);
  return read();
}

}  // namespace

std::string ListCopy(const StringList& list) {
  return ReadConsistent(list, [&] {
    if (list.Size() == 0) return std::string(1, '\0');
    return std::string(list.Data(), ListEnd(list) + 1);
  });
}

bool ListHasEntries(const StringList& list) {
  return ReadConsistent(list, [&] { return list.Size() > 0 && list.Data()[0] != '\0'; });
}

std::optional<std::string> ListLookupCopy(const StringList& list, std::string_view name) {
  return ReadConsistent(list, [&]() -> std::optional<std::string> {
    if (auto value = ListLookup(list, name)) return std::string(*value);
    return std::nullopt;
  });
}

std::optional<std::string> ListLookupEntryCopy(const StringList& list, std::string_view name) {
  return ReadConsistent(list, [&]() -> std::optional<std::string> {
    if (auto entry = ListLookupEntry(list, name)) return std::string(*entry);
    return std::nullopt;
  });
}

ListSnapshot::ListSnapshot(const StringList& list)
    : copy_(ListCopy(list)),
      size_(static_cast<std::uint32_t>(copy_.size())),
      view_{std::span<char>(copy_), &size_, list.kind} {}

std::vector<std::string> ListEntriesCopy(const StringList& list) {
  const ListSnapshot snapshot(list);
  std::vector<std::string> entries;
  for (std::string_view entry : ListEntries(snapshot.List())) entries.emplace_back(entry);
  return entries;
}

ListChange::ListChange(StringList& list) : sequence_(list.sequence) {
  if (!sequence_) return;
  // Odd from here: a reader that started before sees the count move.
  Counter(sequence_).store(Counter(sequence_).load(std::memory_order_relaxed) | 1u, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
}

ListChange::~ListChange() {
  if (sequence_) Counter(sequence_).fetch_add(1, std::memory_order_release);
}

}  // namespace kesh
