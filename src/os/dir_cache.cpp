#include "text/ascii.h"
#include "os/dir_cache.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "os/listing_store.h"

namespace kesh::os {
namespace {

// A directory's names in one block, indexed by a hash of each name folded to
// lower case: building it for a directory of thousands of programs costs one
// pass and an integer sort, and a lookup one binary search. The index is built
// at the second lookup: most listings read at start-up answer one question,
// which one pass over the names answers without the sort.
struct Listing {
  struct timespec modified {};
  std::uint64_t checkedInScope = 0;  // the scope that last checked it against the disk
  ListingData read;                  // from the directory
  StoredListing stored;              // or from the store
  bool indexed = false;              // read.index matches read.names
  bool scanned = false;              // one lookup has scanned read.names
  struct timespec readAt {};         // when the names were read (or loaded)

  std::string_view Names() const { return stored.Mapped() ? stored.names : std::string_view(read.names); }
  std::span<const ListingIndexEntry> Index() const {
    return stored.Mapped() ? stored.index : std::span<const ListingIndexEntry>(read.index);
  }
};

constexpr std::size_t kCacheLimit = 256;

int gScopeDepth = 0;
std::uint64_t gScopeSerial = 0;  // the scope in effect while gScopeDepth > 0

std::unordered_map<std::string, Listing>& Cache() {
  static std::unordered_map<std::string, Listing> cache;
  return cache;
}

std::uint64_t FoldedHash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
  return h;
}

void BuildIndex(ListingData& listing) {
  listing.index.clear();
  for (std::size_t at = 0; at < listing.names.size();) {
    const std::string_view name(listing.names.data() + at);
    listing.index.push_back({FoldedHash(name), at});
    at += name.size() + 1;
  }
  std::sort(listing.index.begin(), listing.index.end());
}

constexpr int kDirectoryFlags = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;

// The names of the open directory, "." and ".." left out. Read straight in
// large blocks: the C library's directory stream would ask for the
// directory's status once more before its first read.
bool ReadNames(int fd, std::string& names) {
  alignas(dirent64) std::array<char, 32768> block;
  for (;;) {
    const ssize_t got = ::getdents64(fd, block.data(), block.size());
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(block.data() + at);
      at += e->d_reclen;
      const std::string_view n(e->d_name);
      if (n == "." || n == "..") continue;
      names.append(n);
      names.push_back('\0');
    }
  }
}

// From the open directory itself; a large listing is kept for the next shell too.
bool ReadListingFrom(int fd, const std::string& dir, const struct stat& st, Listing& out) {
  out.stored = StoredListing{};
  out.read.names.clear();
  if (!ReadNames(fd, out.read.names)) return false;
  out.modified = st.st_mtim;
  ::clock_gettime(CLOCK_REALTIME, &out.readAt);
  out.read.index.clear();
  out.indexed = false;
  out.scanned = false;
  if (IsLargeDirectory(st)) {
    BuildIndex(out.read);
    out.indexed = true;
    StoreListing(dir, st, out.read);
  }
  return true;
}

bool ReadListing(const std::string& dir, const struct stat& st, Listing& out) {
  const int fd = ::open(dir.c_str(), kDirectoryFlags);
  if (fd < 0) return false;
  const bool read = ReadListingFrom(fd, dir, st, out);
  ::close(fd);
  return read;
}

// From the store or the directory; fd is the directory opened already, or -1.
bool LoadListing(const std::string& dir, const struct stat& st, Listing& out, int fd) {
  if (IsLargeDirectory(st) && LoadStoredListing(dir, st, out.stored)) {
    out.modified = st.st_mtim;
    ::clock_gettime(CLOCK_REALTIME, &out.readAt);  // the store keeps only settled listings
    return true;
  }
  return fd >= 0 ? ReadListingFrom(fd, dir, st, out) : ReadListing(dir, st, out);
}

// The status of a directory this process holds no listing of, taken from the
// directory opened for reading (one call fewer than asking first): fd is left
// open for LoadListing, or -1 when the directory could be stat'ed but not
// opened. False when there is no such directory.
bool OpenUnlistedDirectory(const std::string& dir, struct stat& st, int& fd) {
  fd = ::open(dir.c_str(), kDirectoryFlags);
  if (fd >= 0) {
    if (::fstat(fd, &st) == 0) return true;
    ::close(fd);
    fd = -1;
    return false;
  }
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);  // there, but not for reading
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// One pass over an unindexed listing, with the same answer as Search.
std::optional<std::string> Scan(const ListingData& listing, std::string_view name, bool exactOk) {
  std::optional<std::string_view> best;
  const std::string_view names = listing.names;
  for (std::size_t at = 0; at < names.size();) {
    const std::string_view rest = names.substr(at);
    const std::string_view candidate = rest.substr(0, rest.find('\0'));
    at += candidate.size() + 1;
    if (!EqualNoCase(candidate, name)) continue;
    if (exactOk && candidate == name) return std::string(candidate);
    if (!best || candidate < *best) best = candidate;
  }
  if (!best) return std::nullopt;
  return std::string(*best);
}

// Of the names equal to name without regard to case, the first in byte order
// (or name itself when exactOk and it is there).
std::optional<std::string> Search(Listing& listing, std::string_view name, bool exactOk = false) {
  if (!listing.stored.Mapped() && !listing.indexed) {
    if (!listing.scanned) {
      listing.scanned = true;
      return Scan(listing.read, name, exactOk);
    }
    BuildIndex(listing.read);
    listing.indexed = true;
  }
  const std::uint64_t hash = FoldedHash(name);
  const std::string_view names = listing.Names();
  const auto index = listing.Index();
  auto it = std::lower_bound(index.begin(), index.end(), ListingIndexEntry{hash, 0});
  std::optional<std::string_view> best;
  for (; it != index.end() && it->hash == hash; ++it) {
    if (it->offset >= names.size()) continue;
    const std::string_view rest = names.substr(it->offset);
    const std::string_view candidate = rest.substr(0, rest.find('\0'));
    if (!EqualNoCase(candidate, name)) continue;
    if (exactOk && candidate == name) return std::string(candidate);
    if (!best || candidate < *best) best = candidate;
  }
  if (!best) return std::nullopt;
  return std::string(*best);
}

}  // namespace

ListingScope::ListingScope() {
  if (gScopeDepth++ == 0) ++gScopeSerial;
}

ListingScope::~ListingScope() { --gScopeDepth; }

std::uint64_t ActiveListingScope() { return gScopeDepth > 0 ? gScopeSerial : 0; }

std::optional<ScopedAnswer> LookUpInScope(const std::string& dir, std::string_view name) {
  if (gScopeDepth == 0) return std::nullopt;
  const auto it = Cache().find(dir.empty() ? "/" : dir);
  if (it == Cache().end() || it->second.checkedInScope != gScopeSerial) return std::nullopt;
  return ScopedAnswer{Search(it->second, name, true)};
}

// A change within the same tick of the file-system clock as the one before
// it leaves the directory's time as it was: a listing read that soon after
// the directory last changed may lack a name and only ever counts for case
// variants, never as the proof that a name is missing.
bool Settled(const Listing& listing) {
  constexpr long long kMarginNs = 50'000'000;  // a few ticks of the coarse clock
  const long long read = listing.readAt.tv_sec * 1'000'000'000LL + listing.readAt.tv_nsec;
  const long long changed = listing.modified.tv_sec * 1'000'000'000LL + listing.modified.tv_nsec;
  return read - changed >= kMarginNs;
}

std::optional<ScopedAnswer> LookUpInCachedListing(const std::string& dir, std::string_view name) {
  if (gScopeDepth == 0) return std::nullopt;
  const std::string base = dir.empty() ? "/" : dir;
  const auto it = Cache().find(base);
  if (it == Cache().end() || !Settled(it->second)) return std::nullopt;
  Listing& listing = it->second;
  if (listing.checkedInScope != gScopeSerial) {
    struct stat st;
    if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || listing.modified.tv_sec != st.st_mtim.tv_sec ||
        listing.modified.tv_nsec != st.st_mtim.tv_nsec)
      return std::nullopt;
    listing.checkedInScope = gScopeSerial;
  }
  return ScopedAnswer{Search(listing, name, true)};
}

std::optional<bool> AnyEntryStartsWith(const std::string& dir, std::string_view prefix) {
  // A large listing answers each candidate from its index more cheaply
  // than one pass over all its names.
  constexpr std::size_t kScanLimit = 8192;  // bytes of names
  if (gScopeDepth == 0 || prefix.empty()) return std::nullopt;
  const std::string base = dir.empty() ? "/" : dir;
  const auto it = Cache().find(base);
  if (it == Cache().end() || it->second.Names().size() > kScanLimit) return std::nullopt;
  Listing& listing = it->second;
  if (listing.checkedInScope != gScopeSerial) {
    struct stat st;
    if (!Settled(listing) || ::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        listing.modified.tv_sec != st.st_mtim.tv_sec || listing.modified.tv_nsec != st.st_mtim.tv_nsec)
      return std::nullopt;
    listing.checkedInScope = gScopeSerial;
  }
  const std::string_view names = listing.Names();
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = std::min(names.find('\0', at), names.size());
    if (end - at >= prefix.size() && EqualNoCase(names.substr(at, prefix.size()), prefix)) return true;
    at = end + 1;
  }
  return false;
}

void NoteDirectoryStatus(const std::string& dir, const struct stat& st) {
  if (gScopeDepth == 0) return;
  const auto it = Cache().find(dir.empty() ? "/" : dir);
  if (it == Cache().end() || !S_ISDIR(st.st_mode) || !Settled(it->second) ||
      it->second.modified.tv_sec != st.st_mtim.tv_sec || it->second.modified.tv_nsec != st.st_mtim.tv_nsec)
    return;
  it->second.checkedInScope = gScopeSerial;
}

CaseVariant FindCaseVariant(const std::string& dir, std::string_view name, bool exactOk) {
  const std::string base = dir.empty() ? "/" : dir;
  const std::string prefix = base.back() == '/' ? base : base + "/";
  auto& cache = Cache();
  auto it = cache.find(base);
  if (gScopeDepth > 0 && it != cache.end() && it->second.checkedInScope == gScopeSerial)
    return {true, Search(it->second, name, exactOk)};
  struct stat st;
  int fd = -1;
  if (it == cache.end()) {
    if (!OpenUnlistedDirectory(base, st, fd)) return {};
  } else if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return {};
  }
  CaseVariant result{true, std::nullopt};
  const bool fresh = it != cache.end() && it->second.modified.tv_sec == st.st_mtim.tv_sec &&
                     it->second.modified.tv_nsec == st.st_mtim.tv_nsec;
  if (!fresh) {
    if (cache.size() >= kCacheLimit) cache.clear();
    Listing listing;
    const bool loaded = LoadListing(base, st, listing, fd);
    if (fd >= 0) ::close(fd);
    if (!loaded) return result;
    it = cache.insert_or_assign(base, std::move(listing)).first;
  }
  if (gScopeDepth > 0) it->second.checkedInScope = gScopeSerial;
  // A cached answer is confirmed on disk; a stale one is read again once.
  if (auto found = Search(it->second, name, exactOk)) {
    if (Exists(prefix + *found)) {
      result.name = found;
    } else if (ReadListing(base, st, it->second)) {
      if (auto again = Search(it->second, name, exactOk); again && Exists(prefix + *again)) result.name = again;
    }
  }
  return result;
}

std::optional<std::string> FindNameIgnoringCase(const std::string& dir, std::string_view name) {
  const std::string base = dir.empty() ? "/" : dir;
  const std::string prefix = base.back() == '/' ? base : base + "/";
  if (Exists(prefix + std::string(name))) return std::string(name);
  return FindCaseVariant(base, name).name;
}

bool LinkExists(const std::string& path) { return Exists(path); }

void ForgetCachedListings() { Cache().clear(); }

}  // namespace kesh::os
