/*
 * Finds entries by name through an open-addressing hash table that holds list positions, not
 * copies of the names. Lookup first makes sure that the table still fits the list and the code
 * page, rebuilding it if not, then probes from the name's hash. Resized, Removed and Added adjust
 * the table after the list's bytes have changed, so that a change need not cost a rebuild. When
 * they cannot do so they drop the valid flag, and the next Prepare or Lookup rebuilds. Each change
 * also moves the layout number on, which tells holders of a position to look it up again.
 */
#include "lists/list_index.h"

#include <cstring>

#include "lists/lists.h"
#include "os/console.h"

namespace kesh {
namespace {

// FNV-1a over the name as the lists compare it (upper case).
std::uint32_t NameHash(const char* name, std::size_t length) {
  std::uint32_t h = 2166136261u;
  // Upper-casing here must agree with NamedAt, or names that differ only in case would land in
  // different probe sequences.
  for (std::size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(ListUpper(name[i]))) * 16777619u;
  return h;
}

// Whether the entry at entry is named name: its first name.size() characters
// match and an "=" follows, all within limit.
bool NamedAt(const char* data, std::size_t limit, std::size_t entry, std::string_view name) {
  if (entry + name.size() >= limit) return false;
  const char* have = data + entry;
  for (std::size_t k = 0; k < name.size(); ++k)
    if (have[k] != name[k] && ListUpper(have[k]) != ListUpper(name[k])) return false;
  // Without the "=" test, "PATH" would also match an entry "PATHEXT=...".
  return have[name.size()] == '=';
}

}  // namespace

void ListIndex::Prepare(const StringList& list) {
  if (!valid_ || codePage437_ != os::CodePage437() || !Plausible(list.Data(), list.Size())) Rebuild(list);
}

// A cheap guard against a direct write nobody reported: the end the index
// knows must still be the final empty entry.
bool ListIndex::Plausible(const char* data, std::size_t size) const {
  if (size == 0) return end_ == 0;
  // Looks only at the end, so a write that leaves the end in place goes unnoticed here and has to
  // be reported through ListChanged.
  return end_ < size && data[end_] == '\0' && (end_ == 0 || data[end_ - 1] == '\0');
}

bool ListIndex::MayHold(const StringList& list, char first) {
  Prepare(list);
  return firstCharacters_.Has(ListUpper(first));
}

std::size_t ListIndex::Lookup(const StringList& list, std::string_view name) {
  const char* data = list.Data();
  const std::size_t limit = list.Size();
  if (!valid_ || codePage437_ != os::CodePage437() || !Plausible(data, limit)) Rebuild(list);
  return Find(data, limit, name);
}

void ListIndex::Rebuild(const StringList& list) {
  const char* data = list.Data();
  const std::size_t limit = list.Size();
  std::size_t count = 0, entry = 0;
  while (entry < limit && data[entry] != '\0') {
    const void* nul = std::memchr(data + entry, '\0', limit - entry);
    if (!nul) break;
    entry = static_cast<std::size_t>(static_cast<const char*>(nul) - data) + 1;
    ++count;
  }
  // Room for twice the entries plus two: 7 entries need 16 slots, 8 need 18 and get 32. The empty
  // slots are what ends a probe.
  std::size_t capacity = 16;
  while (capacity < 2 * count + 2) capacity *= 2;
  slots_.assign(capacity, Slot{});
  firstCharacters_ = ByteSet("");
  used_ = 0;
  duplicates_ = false;
  entry = 0;
  // Entries are taken in list order, so the first entry of a name is the one
  // the table keeps, as a walk of the list would find it.
  while (entry < limit && data[entry] != '\0') {
    const void* nul = std::memchr(data + entry, '\0', limit - entry);
    if (!nul) break;  // unterminated: the list ends before it
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
    // An entry without "=" gets no slot but is still walked over, so that the end comes out right.
    if (const void* eq = std::memchr(data + entry, '=', end - entry)) {
      const std::size_t nameLength = static_cast<std::size_t>(static_cast<const char*>(eq) - data) - entry;
      if (!Insert(data, limit, NameHash(data + entry, nameLength), entry, nameLength)) duplicates_ = true;
    }
    if (end + 1 >= limit) break;  // no room for the final empty entry: the list ends before it
    entry = end + 1;
  }
  end_ = entry < limit ? entry : 0;
  codePage437_ = os::CodePage437();
  valid_ = true;
  ++layout_;
}

bool ListIndex::Insert(const char* data, std::size_t limit, std::uint32_t hash, std::size_t entry,
                       std::size_t nameLength) {
  // The mask replaces a modulo, which works because the table size is a power of two.
  const std::size_t mask = slots_.size() - 1;
  const std::string_view name(data + entry, nameLength);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.entry == kEmpty) {
      slot = Slot{hash, static_cast<std::uint32_t>(entry)};
      ++used_;
      if (nameLength > 0) firstCharacters_.Add(ListUpper(name[0]));
      return true;
    }
    // The stored hash rules out most other names cheaply; NamedAt settles the rest in the list's
    // own bytes.
    if (slot.hash == hash && NamedAt(data, limit, slot.entry, name)) return false;
  }
}

std::size_t ListIndex::Find(const StringList& list, std::string_view name) const {
  return Find(list.Data(), list.Size(), name);
}

std::size_t ListIndex::Find(const char* data, std::size_t limit, std::string_view name) const {
  // An empty table would give a wrong mask and no empty slot to stop at. An empty name has no
  // first character to test, so it goes on to the probe.
  if (slots_.empty() || (!name.empty() && !firstCharacters_.Has(ListUpper(name[0])))) return kNone;
  const std::uint32_t hash = NameHash(name.data(), name.size());
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry == kEmpty) return kNone;
    if (slot.hash == hash && NamedAt(data, limit, slot.entry, name)) return slot.entry;
  }
}

void ListIndex::Shift(std::size_t entry, long long delta) {
  for (Slot& slot : slots_)
    if (slot.entry != kEmpty && slot.entry > entry)
      slot.entry = static_cast<std::uint32_t>(static_cast<long long>(slot.entry) + delta);
}

void ListIndex::Resized(std::size_t entry, long long growth) {
  ++layout_;
  if (!valid_) return;
  // The grown entry keeps its start, and only those after it move.
  Shift(entry, growth);
  end_ = static_cast<std::size_t>(static_cast<long long>(end_) + growth);
}

void ListIndex::Removed(std::size_t entry, std::size_t length) {
  ++layout_;
  if (!valid_) return;
  if (duplicates_) {  // a later entry of the same name comes into view
    valid_ = false;
    return;
  }
  const std::size_t mask = slots_.size() - 1;
  // The slot is sought by position, since the entry's bytes are already gone from the list. An
  // entry that had no slot leads to a rebuild.
  std::size_t hole = 0;
  while (hole < slots_.size() && slots_[hole].entry != entry) ++hole;
  if (hole == slots_.size()) {
    valid_ = false;
    return;
  }
  // Backward-shift deletion keeps every probe sequence unbroken.
  for (std::size_t j = (hole + 1) & mask; slots_[j].entry != kEmpty; j = (j + 1) & mask) {
    // A slot stays if its home lies after the hole and up to j, going round the table. With hole 2
    // and j 4, home 3 stays but home 2 moves into the hole, as a probe from 2 would otherwise stop
    // there.
    const std::size_t home = slots_[j].hash & mask;
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    hole = j;
  }
  slots_[hole] = Slot{};
  --used_;
  Shift(entry, -static_cast<long long>(length));
  end_ -= length;
}

void ListIndex::Added(std::string_view name, std::size_t entry, std::size_t length) {
  ++layout_;
  if (!valid_) return;
  // With 16 slots the eighth name still fits and the ninth doubles the table, which keeps it at
  // most half full.
  if (2 * (used_ + 1) > slots_.size()) Grow();
  const std::uint32_t hash = NameHash(name.data(), name.size());
  const std::size_t mask = slots_.size() - 1;
  // Takes the first empty slot without comparing names, so the name must not be in the list yet.
  std::size_t i = hash & mask;
  while (slots_[i].entry != kEmpty) i = (i + 1) & mask;
  slots_[i] = Slot{hash, static_cast<std::uint32_t>(entry)};
  ++used_;
  if (!name.empty()) firstCharacters_.Add(ListUpper(name[0]));
  end_ = entry + length;
}

void ListIndex::Grow() {
  // After the swap slots_ is the larger, empty table. The stored hashes give each slot its new
  // place without reading the list.
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == kEmpty) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].entry != kEmpty) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void ListChanged(StringList& list) {
  if (list.index) list.index->Invalidate();
}

}  // namespace kesh
