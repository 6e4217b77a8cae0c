// Directory listings: readdir plus stat and the attribute extended attribute.
#include "os/directory.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/paths.h"

namespace kesh::os {
namespace {

constexpr const char* kAttribName = "user.kesh.attrib";

// The attribute text is the letters H and S, then, when the archive bit was
// cleared, ";" and the modification time at that moment ("sec.nsec").
struct StoredAttributes {
  bool hidden = false, system = false;
  bool archiveCleared = false;
  std::int64_t clearedSec = 0, clearedNsec = 0;
};

StoredAttributes ReadStored(const std::string& host) {
  StoredAttributes out;
  char buf[128];
  const ssize_t n = ::lgetxattr(host.c_str(), kAttribName, buf, sizeof buf - 1);
  if (n <= 0) return out;
  buf[n] = '\0';
  std::string_view text(buf, static_cast<std::size_t>(n));
  const std::size_t semi = text.find(';');
  for (char c : text.substr(0, semi)) {
    if (c == 'H' || c == 'h') out.hidden = true;
    if (c == 'S' || c == 's') out.system = true;
  }
  if (semi != std::string_view::npos) {
    long long sec = 0, nsec = 0;
    if (std::sscanf(buf + semi + 1, "%lld.%lld", &sec, &nsec) >= 1) {
      out.archiveCleared = true;
      out.clearedSec = sec;
      out.clearedNsec = nsec;
    }
  }
  return out;
}

std::uint64_t OtherEaSize(const std::string& host) {
  char names[1024];
  const ssize_t n = ::llistxattr(host.c_str(), names, sizeof names);
  if (n <= 0) return 0;
  std::uint64_t total = 0;
  for (ssize_t i = 0; i < n;) {
    const std::string name(names + i);
    i += static_cast<ssize_t>(name.size()) + 1;
    if (name.rfind("user.", 0) != 0 || name == kAttribName) continue;
    const ssize_t size = ::lgetxattr(host.c_str(), name.c_str(), nullptr, 0);
    if (size > 0) total += static_cast<std::uint64_t>(size) + name.size();
  }
  return total;
}

void FillEntry(const std::string& host, const struct stat& st, DirectoryEntry& e) {
  const bool dir = S_ISDIR(st.st_mode);
  e.size = dir ? 0 : static_cast<std::uint64_t>(st.st_size);
  e.writeTime = st.st_mtim.tv_sec;
  e.accessTime = st.st_atim.tv_sec;
  e.createTime = st.st_ctim.tv_sec;
  e.attributes = 0;
  if (dir) e.attributes |= kAttrDirectory;
  if ((st.st_mode & S_IWUSR) == 0) e.attributes |= kAttrReadOnly;
  const StoredAttributes stored = ReadStored(host);
  if (stored.hidden || (!e.name.empty() && e.name[0] == '.' && e.name != "." && e.name != ".."))
    e.attributes |= kAttrHidden;
  if (stored.system) e.attributes |= kAttrSystem;
  const bool archived =
      !stored.archiveCleared || stored.clearedSec != st.st_mtim.tv_sec || stored.clearedNsec != st.st_mtim.tv_nsec;
  if (archived && !dir) e.attributes |= kAttrArchive;
  e.eaSize = OtherEaSize(host);
}

}  // namespace

int ReadHostDirectory(std::string_view directory, std::vector<DirectoryEntry>& out,
                      const std::function<bool(std::string_view)>& keep) {
  out.clear();
  std::string host = HostPath(directory.empty() ? std::string_view(".") : directory);
  if (host.empty()) host = ".";
  DIR* d = ::opendir(host.c_str());
  if (!d) return errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno);
  if (host.back() != '/') host += '/';
  while (const dirent* de = ::readdir(d)) {
    if (keep && !keep(de->d_name)) continue;
    DirectoryEntry e;
    e.name = de->d_name;
    e.link = de->d_type == DT_LNK;
    const std::string full = host + e.name;
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;
    FillEntry(full, st, e);
    out.push_back(std::move(e));
  }
  ::closedir(d);
  return 0;
}

int ReadEntry(std::string_view name, DirectoryEntry& out) {
  const std::string host = HostPath(name);
  struct stat st {};
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return ErrorFromErrno(errno ? errno : ENOENT);
  const std::size_t slash = host.find_last_of('/');
  out.name = slash == std::string::npos ? host : host.substr(slash + 1);
  FillEntry(host, st, out);
  struct stat own {};
  out.link = ::lstat(host.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
  return 0;
}

namespace {

// The stored text for attributes of a file whose status is st.
std::string AttributeText(std::uint8_t attributes, const struct stat& st) {
  std::string text;
  if (attributes & kAttrHidden) text += 'H';
  if (attributes & kAttrSystem) text += 'S';
  if (!(attributes & kAttrArchive))
    text += ';' + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
  return text;
}

mode_t WantedMode(std::uint8_t attributes, mode_t mode) {
  const mode_t writable = mode | S_IWUSR;
  const mode_t readOnly = mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  return (attributes & kAttrReadOnly) ? readOnly : writable;
}

}  // namespace

int WriteAttributes(std::string_view name, std::uint8_t attributes) {
  const std::string host = HostPath(name);
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return ErrorFromErrno(errno);
  const std::string text = AttributeText(attributes, st);
  if (text.empty()) {
    if (::removexattr(host.c_str(), kAttribName) != 0 && errno != ENODATA) return ErrorFromErrno(errno);
  } else if (::setxattr(host.c_str(), kAttribName, text.data(), text.size(), 0) != 0) {
    return ErrorFromErrno(errno);
  }
  const mode_t wanted = WantedMode(attributes, st.st_mode);
  if (wanted != st.st_mode && ::chmod(host.c_str(), wanted) != 0) return ErrorFromErrno(errno);
  return 0;
}

int WriteHandleAttributes(int handle, std::uint8_t attributes) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return ErrorFromErrno(errno);
  const std::string text = AttributeText(attributes, st);
  if (text.empty()) {
    if (::fremovexattr(handle, kAttribName) != 0 && errno != ENODATA && errno != ENOTSUP) return ErrorFromErrno(errno);
  } else if (::fsetxattr(handle, kAttribName, text.data(), text.size(), 0) != 0) {
    return ErrorFromErrno(errno);
  }
  const mode_t wanted = WantedMode(attributes, st.st_mode);
  if ((wanted & 07777) != (st.st_mode & 07777) && ::fchmod(handle, wanted & 07777) != 0) return ErrorFromErrno(errno);
  return 0;
}

DateTime LocalTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0, tm.tm_wday};
}

}  // namespace kesh::os
