// Directory listings kept between processes in the user's cache directory
// ($XDG_CACHE_HOME/kesh/listings, else ~/.cache/kesh/listings), so that a new
// shell (every pipe starts one) looks a name up in a directory of thousands
// of programs without reading the whole directory again.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace kesh::os {

// Only a large directory's listing is kept: a small one is cheaper to read
// again than to look for in the store.
bool IsLargeDirectory(const struct stat& st);

// A directory's names, each ended by a NUL, and an index of them by a hash of
// the name folded to lower case (sorted by hash, then offset).
struct ListingIndexEntry {
  std::uint64_t hash;
  std::uint64_t offset;
  auto operator<=>(const ListingIndexEntry&) const = default;
};
struct ListingData {
  std::string names;
  std::vector<ListingIndexEntry> index;
};

// A stored listing mapped from its file, used in place: a lookup touches only
// the pages its binary search reads. An offset in the index may still point
// outside names in a damaged file; whoever reads a name checks it.
class StoredListing {
 public:
  StoredListing() = default;
  ~StoredListing();
  StoredListing(StoredListing&& other) noexcept;
  StoredListing& operator=(StoredListing&& other) noexcept;
  StoredListing(const StoredListing&) = delete;
  StoredListing& operator=(const StoredListing&) = delete;

  bool Mapped() const { return base_ != nullptr; }
  std::string_view names;
  std::span<const ListingIndexEntry> index;

 private:
  friend bool LoadStoredListing(const std::string&, const struct stat&, StoredListing&);
  void* base_ = nullptr;
  std::size_t size_ = 0;
};

// The listing stored for dir when it is still that of the directory whose
// status is st (same file, same modification time).
bool LoadStoredListing(const std::string& dir, const struct stat& st, StoredListing& out);

// Keeps a listing read from dir, unless the directory changed so recently
// that a change in the same clock tick could be missing from it.
void StoreListing(const std::string& dir, const struct stat& st, const ListingData& listing);

}  // namespace kesh::os
