#include "os/listing_store.h"
#include "os/process_info.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/mman.h>
#include <utility>
#include <unistd.h>

namespace kesh::os {
namespace {

constexpr std::string_view kMagic = "KESH-LISTING-2\n";
constexpr time_t kRacySeconds = 2;

// The cache home as the user configured it ($XDG_CACHE_HOME, else ~/.cache).
std::string CacheHome() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home) + "/.cache";
  return {};
}

bool MakeDirectories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The store, "kesh/listings" under the cache home, each of the two opened
// (and, when asked, created) without following a link, and taken only when it
// is the user's own directory that nobody else may enter: in a cache home
// others can write to, another user could otherwise choose where the listing
// files go, or plant listings. Its descriptor, or -1: then there is no cache.
int OpenStore(bool create) {
  const std::string home = CacheHome();
  if (home.empty() || (create && !MakeDirectories(home))) return -1;
  Descriptor dir{::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  for (const char* name : {"kesh", "listings"}) {
    if (dir.fd < 0) return -1;
    if (create && ::mkdirat(dir.fd, name, 0700) != 0 && errno != EEXIST) return -1;
    Descriptor next{::openat(dir.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    std::swap(dir.fd, next.fd);
  }
  struct stat st {};
  if (dir.fd < 0 || ::fstat(dir.fd, &st) != 0 || st.st_uid != static_cast<uid_t>(EffectiveUserId()) ||
      (st.st_mode & 077) != 0)
    return -1;
  return std::exchange(dir.fd, -1);
}

std::string StoreName(const std::string& dir) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a of the directory's path
  for (char c : dir) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  return name;
}

// "magic, path, device inode seconds nanoseconds" and a line end each; then
// the count of names, the index and the names, the binary part 8-byte aligned.
std::string Header(const std::string& dir, const struct stat& st) {
  char identity[96];
  std::snprintf(identity, sizeof identity, "%llu %llu %lld %ld\n", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_mtim.tv_sec),
                static_cast<long>(st.st_mtim.tv_nsec));
  std::string header = std::string(kMagic) + dir + "\n" + identity;
  header.resize((header.size() + 7) / 8 * 8, '\n');
  return header;
}

bool OwnedPrivately(int fd, struct stat& st) {
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == static_cast<uid_t>(EffectiveUserId()) &&
         (st.st_mode & 022) == 0;
}

}  // namespace

bool IsLargeDirectory(const struct stat& st) { return st.st_size > 8192; }

StoredListing::~StoredListing() {
  if (base_) ::munmap(base_, size_);
}

StoredListing::StoredListing(StoredListing&& other) noexcept { *this = std::move(other); }

StoredListing& StoredListing::operator=(StoredListing&& other) noexcept {
  if (this != &other) {
    if (base_) ::munmap(base_, size_);
    base_ = std::exchange(other.base_, nullptr);
    size_ = std::exchange(other.size_, 0);
    names = std::exchange(other.names, {});
    index = std::exchange(other.index, {});
  }
  return *this;
}

namespace {

bool Unmap(StoredListing& listing) {
  listing = StoredListing{};
  return false;
}

}  // namespace

bool LoadStoredListing(const std::string& dir, const struct stat& st, StoredListing& out) {
  out = StoredListing{};
  const Descriptor store{OpenStore(false)};
  if (store.fd < 0) return false;
  const int fd = ::openat(store.fd, StoreName(dir).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat file {};
  void* base = MAP_FAILED;
  if (OwnedPrivately(fd, file) && file.st_size > 0)
    base = ::mmap(nullptr, static_cast<std::size_t>(file.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (base == MAP_FAILED) return false;
  out.base_ = base;
  out.size_ = static_cast<std::size_t>(file.st_size);
  const std::string_view contents(static_cast<const char*>(base), out.size_);
  const std::string header = Header(dir, st);
  std::uint64_t count = 0;
  if (contents.size() < header.size() + sizeof count || contents.substr(0, header.size()) != header) return Unmap(out);
  std::memcpy(&count, contents.data() + header.size(), sizeof count);
  const std::size_t indexAt = header.size() + sizeof count;
  if (count > (contents.size() - indexAt) / sizeof(ListingIndexEntry)) return Unmap(out);
  const std::size_t namesAt = indexAt + count * sizeof(ListingIndexEntry);
  out.names = contents.substr(namesAt);
  if (!out.names.empty() && out.names.back() != '\0') return Unmap(out);  // cut short
  out.index = {reinterpret_cast<const ListingIndexEntry*>(contents.data() + indexAt), count};
  return true;
}

void StoreListing(const std::string& dir, const struct stat& st, const ListingData& listing) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec - st.st_mtim.tv_sec < kRacySeconds) return;
  const Descriptor store{OpenStore(true)};
  if (store.fd < 0) return;
  const std::string target = StoreName(dir);
  const std::string temporary = target + "." + std::to_string(::getpid());
  const int fd = ::openat(store.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  std::string contents = Header(dir, st);
  const std::uint64_t count = listing.index.size();
  contents.append(reinterpret_cast<const char*>(&count), sizeof count);
  contents.append(reinterpret_cast<const char*>(listing.index.data()), count * sizeof(ListingIndexEntry));
  contents += listing.names;
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool complete = ::close(fd) == 0 && written == contents.size();
  // The new file replaces the old in one step, so a reader never meets half of it.
  if (!complete || ::renameat(store.fd, temporary.c_str(), store.fd, target.c_str()) != 0)
    ::unlinkat(store.fd, temporary.c_str(), 0);
}

}  // namespace kesh::os
