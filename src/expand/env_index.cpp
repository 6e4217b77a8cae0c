/*
 * Answers environment lookups from a hash table built over a private copy of the list. Refresh
 * compares the copy with the live list and, when they differ, copies it again and has Rebuild
 * split it into entries, which Insert places. Find follows the same hash and probe order, so
 * without a Refresh first it answers from the old copy. Slots hold offsets into copy_, so copy and
 * table must change together.
 */
#include "expand/env_index.h"

#include <algorithm>
#include <cstring>

#include "lists/lists.h"

namespace kesh {
namespace {

// FNV-1a over the name as the lists compare it (upper case).
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  // Must fold case just as SameName does, or equal names would start at different slots. The
  // unsigned cast keeps bytes above 127 from being sign-extended into the high bits.
  for (const char c : name) h = (h ^ static_cast<unsigned char>(ListUpper(c))) * 1099511628211ull;
  return h;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ListUpper(a[i]) != ListUpper(b[i])) return false;
  return true;
}

}  // namespace

void EnvironmentIndex::Refresh() {
  const StringList& list = EnvList();
  const std::size_t size = list.Size();
  // Equal sizes are checked first so memcmp stays inside both blocks; empty lists skip it because
  // their pointers may be null.
  if (size == copy_.size() && (size == 0 || std::memcmp(list.Data(), copy_.data(), size) == 0)) return;
  copy_.assign(list.Data(), list.Data() + size);
  Rebuild();
}

void EnvironmentIndex::Rebuild() {
  const char* data = copy_.data();
  const std::size_t size = copy_.size();
  // The "name=value" entries up to the empty one.
  struct Entry {
    std::size_t start, equals, end;
  };
  std::vector<Entry> entries;
  entries.reserve(slots_.size() / 2);
  std::size_t entry = 0;
  while (entry < size && data[entry] != '\0') {
    const void* nul = std::memchr(data + entry, '\0', size - entry);
    if (!nul) break;
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
    // An entry without "=" is left out. The first "=" ends the name, so A=b=c gives A the value
    // b=c.
    if (const void* eq = std::memchr(data + entry, '=', end - entry))
      entries.push_back({entry, static_cast<std::size_t>(static_cast<const char*>(eq) - data), end});
    entry = end + 1;
  }
  // Free slots must remain, since only they end a probe for an absent name: 7 entries need 16 and
  // get 16, 8 need 18 and get 32.
  std::size_t capacity = 16;
  while (capacity < 2 * entries.size() + 2) capacity *= 2;
  slots_.assign(capacity, Slot{});
  // The first entry of a name is the one that counts.
  for (const Entry& e : entries) {
    const std::string_view name(data + e.start, e.equals - e.start);
    Insert(NameHash(name), e.start, name.size(), e.equals + 1, e.end - e.equals - 1);
  }
}

void EnvironmentIndex::Insert(std::uint64_t hash, std::size_t name, std::size_t nameLength,
                              std::size_t value, std::size_t valueLength) {
  const std::size_t mask = slots_.size() - 1;
  const std::string_view key(copy_.data() + name, nameLength);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (!slot.used) {
      slot = Slot{hash, static_cast<std::uint32_t>(name), static_cast<std::uint32_t>(nameLength),
                  static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(valueLength), true};
      return;
    }
    if (slot.hash == hash && SameName(std::string_view(copy_.data() + slot.name, slot.nameLength), key))
      return;   // a later entry of the same name
  }
}

// The view returned points into copy_ and is good only until a Refresh that copies the list again.
std::optional<std::string_view> EnvironmentIndex::Find(std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  // A name ends at its first "=", as the list compares it.
  name = name.substr(0, std::min(name.find('='), name.find('\0')));
  const std::uint64_t hash = NameHash(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.used) return std::nullopt;
    if (slot.hash == hash && SameName(std::string_view(copy_.data() + slot.name, slot.nameLength), name))
      return std::string_view(copy_.data() + slot.value, slot.valueLength);
  }
}

EnvironmentIndex& ExpansionEnvironment() {
  static EnvironmentIndex index;
  return index;
}

}  // namespace kesh
