// A name index over a StringList that only this process changes (the
// environment): a hash table from each name to the position of its first
// entry, and the position of the final empty entry. ListSet keeps it in step
// with every change it makes; anything else that writes the list's bytes calls
// ListChanged, and the index is built again from the list at its next use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/byte_set.h"

namespace kesh {

struct StringList;

class ListIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Builds the index again if the list was changed behind its back or the
  // case rules changed (CHCP). Call before Find or End.
  void Prepare(const StringList& list);
  // Position of the first entry whose name is name (compared as the lists
  // compare names), or kNone.
  std::size_t Find(const StringList& list, std::string_view name) const;
  // Prepare and Find in one step, for the lookups of every command.
  std::size_t Lookup(const StringList& list, std::string_view name);
  // Whether a name starting with first may be in the list (false: it is not).
  bool MayHold(const StringList& list, char first);
  // Position of the list's final empty entry.
  std::size_t End() const { return end_; }
  // Changes whenever an entry may have moved (entries added, removed, resized,
  // or the index built again); a position taken under one value stays right
  // while Layout() keeps it.
  std::uint64_t Layout() const { return layout_; }

  // The changes ListSet makes, reported after the bytes have changed.
  // The entry at entry grew by growth bytes (negative: shrank).
  void Resized(std::size_t entry, long long growth);
  // The entry at entry, length bytes with its NUL, was removed.
  void Removed(std::size_t entry, std::size_t length);
  // An entry named name was added at entry, the old end of the list.
  void Added(std::string_view name, std::size_t entry, std::size_t length);

  void Invalidate() {
    valid_ = false;
    ++layout_;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry = kEmpty;
  };

  void Rebuild(const StringList& list);
  // Puts an entry into the table; false when its name is already there.
  bool Insert(const char* data, std::size_t limit, std::uint32_t hash, std::size_t entry, std::size_t nameLength);
  void Grow();
  // Shifts every position after entry by delta.
  void Shift(std::size_t entry, long long delta);
  bool Plausible(const char* data, std::size_t size) const;
  std::size_t Find(const char* data, std::size_t limit, std::string_view name) const;

  // The upper-cased first character of every name put in since the last
  // rebuild (removals leave theirs): a name starting otherwise is not there.
  // Most lookups that find nothing (FOR variables outside FOR) end here.
  ByteSet firstCharacters_{""};
  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t used_ = 0;
  std::size_t end_ = 0;
  std::uint64_t layout_ = 0;
  bool valid_ = false;
  bool duplicates_ = false;   // a name occurs twice: a removal uncovers the next one
  bool codePage437_ = false;  // the case rules the table was built under
};

// Tells the list's index (if it has one) that its bytes were written directly.
void ListChanged(StringList& list);

}  // namespace kesh
