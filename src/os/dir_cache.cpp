#include "os/dir_cache.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace kesh::os {
namespace {

struct Listing {
  struct timespec modified{};
  std::vector<std::string> names;   // sorted in byte order
};

constexpr std::size_t kCacheLimit = 256;

std::unordered_map<std::string, Listing>& Cache() {
  static std::unordered_map<std::string, Listing> cache;
  return cache;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool ReadListing(const std::string& dir, Listing& out) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  out.names.clear();
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n(e->d_name);
    if (n != "." && n != "..") out.names.emplace_back(n);
  }
  ::closedir(d);
  std::sort(out.names.begin(), out.names.end());
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> Search(const Listing& listing, std::string_view name) {
  for (const std::string& n : listing.names)
    if (EqualsIgnoringCase(n, name)) return n;
  return std::nullopt;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

CaseVariant FindCaseVariant(const std::string& dir, std::string_view name) {
  const std::string base = dir.empty() ? "/" : dir;
  const std::string prefix = base.back() == '/' ? base : base + "/";
  struct stat st;
  if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  CaseVariant result{true, std::nullopt};
  auto& cache = Cache();
  auto it = cache.find(base);
  const bool fresh = it != cache.end() && it->second.modified.tv_sec == st.st_mtim.tv_sec &&
                     it->second.modified.tv_nsec == st.st_mtim.tv_nsec;
  if (!fresh) {
    if (cache.size() >= kCacheLimit) cache.clear();
    Listing listing;
    listing.modified = st.st_mtim;
    if (!ReadListing(base, listing)) return result;
    it = cache.insert_or_assign(base, std::move(listing)).first;
  }
  // A cached answer is confirmed on disk; a stale one is read again once.
  if (auto found = Search(it->second, name)) {
    if (Exists(prefix + *found)) {
      result.name = found;
    } else if (ReadListing(base, it->second)) {
      if (auto again = Search(it->second, name); again && Exists(prefix + *again)) result.name = again;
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

}  // namespace kesh::os
