// Directory listings: readdir plus stat and the attribute extended attribute.
#include "os/directory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/parallel.h"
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

StoredAttributes ParseStored(std::string_view text) {
  StoredAttributes out;
  const std::size_t semi = text.find(';');
  for (char c : text.substr(0, semi)) {
    if (c == 'H' || c == 'h') out.hidden = true;
    if (c == 'S' || c == 's') out.system = true;
  }
  if (semi != std::string_view::npos) {
    const std::string rest(text.substr(semi + 1));
    long long sec = 0, nsec = 0;
    if (std::sscanf(rest.c_str(), "%lld.%lld", &sec, &nsec) >= 1) {
      out.archiveCleared = true;
      out.clearedSec = sec;
      out.clearedNsec = nsec;
    }
  }
  return out;
}

// What the extended attributes of one file say: the stored attributes, and
// the size of the other user.* attributes when asked.
struct ExtendedInfo {
  StoredAttributes stored;
  std::uint64_t eaSize = 0;
  bool unsupported = false;  // the file system keeps no extended attributes
  bool anyUser = false;      // some user.* attribute is there
  bool unread = false;       // the list could not be read (not for want of support)
};

// Where a file lives for the extended-attribute calls: a name in an open
// directory (the kernel can look it up relative to the directory, which saves
// walking the whole path per file), or a path alone (dirfd AT_FDCWD).
struct XattrTarget {
  int dirfd;
  const std::string& directory;  // ends with "/" ("" with AT_FDCWD)
  const std::string& name;
  std::string Path() const { return directory + name; }
};

#if defined(__x86_64__) || defined(__aarch64__)
#define KESH_LISTXATTRAT 465  // listxattrat, Linux 6.13 and later
#endif

ssize_t ListNames(const XattrTarget& t, char* buffer, std::size_t size) {
#ifdef KESH_LISTXATTRAT
  static std::atomic<bool> missing = false;
  if (t.dirfd != AT_FDCWD && !missing.load(std::memory_order_relaxed)) {
    const long n = ::syscall(KESH_LISTXATTRAT, t.dirfd, t.name.c_str(), 0u, buffer, size);
    if (n >= 0 || errno != ENOSYS) return n;
    missing.store(true, std::memory_order_relaxed);
  }
#endif
  return ::listxattr(t.Path().c_str(), buffer, size);
}

// One list call per file without extended attributes; the attribute itself
// is read only when the list names it.
ExtendedInfo ReadExtended(const XattrTarget& t, bool wantEaSize) {
  ExtendedInfo out;
  // The size first: most files have no extended attribute at all, and a call
  // that only asks for the size spares the kernel a buffer of its own.
  std::vector<char> list;
  ssize_t n = ListNames(t, nullptr, 0);
  for (int tries = 0; n > 0; ++tries) {
    list.resize(static_cast<std::size_t>(n));
    n = ListNames(t, list.data(), list.size());
    if (n >= 0 || errno != ERANGE || tries == 2) break;
    n = ListNames(t, nullptr, 0);  // more came meanwhile
  }
  const char* names = list.data();
  if (n < 0) {
    out.unsupported = errno == ENOTSUP;
    out.unread = !out.unsupported;
    return out;
  }
  if (n == 0) return out;
  const std::string host = t.Path();
  for (ssize_t i = 0; i < n;) {
    const std::string_view name(names + i);
    i += static_cast<ssize_t>(name.size()) + 1;
    if (!name.starts_with("user.")) continue;
    out.anyUser = true;
    const std::string key(name);
    if (name == kAttribName) {
      std::array<char, 128> value{};
      const ssize_t got = ::getxattr(host.c_str(), kAttribName, value.data(), value.size() - 1);
      if (got > 0) out.stored = ParseStored(std::string_view(value.data(), static_cast<std::size_t>(got)));
    } else if (wantEaSize) {
      const ssize_t size = ::getxattr(host.c_str(), key.c_str(), nullptr, 0);
      if (size > 0) out.eaSize += static_cast<std::uint64_t>(size) + name.size();
    }
  }
  return out;
}

constexpr unsigned kStatxMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_CTIME |
                                STATX_BTIME | STATX_BLOCKS | STATX_NLINK;

// The status of a name in an open directory: the target of a link, or the link
// itself when the target is missing (dangling is then set).
bool StatAt(int dirfd, const char* name, struct statx& st, bool& dangling) {
  dangling = false;
  if (::statx(dirfd, name, AT_STATX_SYNC_AS_STAT, kStatxMask, &st) == 0) return true;
  if (errno != ENOENT && errno != ELOOP) return false;
  if (::statx(dirfd, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, kStatxMask, &st) != 0) return false;
  dangling = true;
  return true;
}

void FillStatus(const struct statx& st, DirectoryEntry& e) {
  const bool dir = S_ISDIR(st.stx_mode);
  e.size = dir ? 0 : st.stx_size;
  e.writeTime = st.stx_mtime.tv_sec;
  e.accessTime = st.stx_atime.tv_sec;
  e.createTime = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_ctime.tv_sec;
  e.attributes = dir ? kAttrDirectory : 0;
  if ((st.stx_mode & S_IWUSR) == 0) e.attributes |= kAttrReadOnly;
  e.allocated = st.stx_blocks * 512;
  e.links = st.stx_nlink;
}

bool DotName(std::string_view name) { return !name.empty() && name[0] == '.' && name != "." && name != ".."; }

void ApplyExtended(const ExtendedInfo& x, const struct statx* st, DirectoryEntry& e) {
  const bool dir = (e.attributes & kAttrDirectory) != 0;
  if (x.stored.hidden || DotName(e.name)) e.attributes |= kAttrHidden;
  if (x.stored.system) e.attributes |= kAttrSystem;
  bool archived = !x.stored.archiveCleared;
  if (!archived && st)
    archived = x.stored.clearedSec != st->stx_mtime.tv_sec || x.stored.clearedNsec != st->stx_mtime.tv_nsec;
  if (archived && !dir) e.attributes |= kAttrArchive;
  e.eaSize = x.eaSize;
}

// Reads one entry of an open directory; false when it went away meanwhile.
bool ReadOne(int dirfd, const std::string& host, unsigned char type, unsigned fields, bool& xattrsUnsupported,
             DirectoryEntry& e) {
  struct statx st {};
  bool haveStatus = false;
  // A link's kind is its target's, and an unknown kind needs the status too.
  const bool needStatus = (fields & kFieldStatus) || type == DT_LNK || type == DT_UNKNOWN;
  e.link = type == DT_LNK;
  if (needStatus) {
    if (!StatAt(dirfd, e.name.c_str(), st, e.dangling)) return false;
    haveStatus = true;
    FillStatus(st, e);
    if (S_ISLNK(st.stx_mode)) e.link = true;
  } else {
    e.attributes = type == DT_DIR ? kAttrDirectory : 0;
  }
  if (!(fields & (kFieldAttributes | kFieldEaSize))) return true;
  ExtendedInfo x;
  if (!xattrsUnsupported && !e.dangling) {
    x = ReadExtended(XattrTarget{dirfd, host, e.name}, (fields & kFieldEaSize) != 0);
    xattrsUnsupported = x.unsupported;
    // A cleared archive bit holds only while the modification time is the one
    // recorded, so the status is needed after all.
    if (x.stored.archiveCleared && !haveStatus) {
      if (!StatAt(dirfd, e.name.c_str(), st, e.dangling)) return false;
      haveStatus = true;
      const std::uint8_t dirBit = e.attributes & kAttrDirectory;
      FillStatus(st, e);
      e.attributes |= dirBit;
    }
  }
  ApplyExtended(x, haveStatus ? &st : nullptr, e);
  e.noUserAttributes = !e.dangling && !x.anyUser && !x.unread;
  return true;
}

void FillEntry(const std::string& host, const struct statx& st, DirectoryEntry& e) {
  FillStatus(st, e);
  const std::string none;
  ApplyExtended(ReadExtended(XattrTarget{AT_FDCWD, none, host}, true), &st, e);
}

// Entries read from the directory in one go, worked on by one thread.
struct Batch {
  std::vector<DirectoryEntry> entries;
  std::vector<unsigned char> types;  // the kind the directory gives; kGone once it went away
};
constexpr unsigned char kGone = 0xFF;
// Enough per-entry calls to be worth handing to another thread, and few
// enough that the threads are busy while the names are still being read.
constexpr std::size_t kBatchSize = 128;

}  // namespace

int ReadHostDirectory(std::string_view directory, std::vector<DirectoryEntry>& out,
                      const std::function<bool(std::string_view)>& keep, unsigned fields) {
  out.clear();
  std::string host = HostPath(directory.empty() ? std::string_view(".") : directory);
  if (host.empty()) host = ".";
  DIR* d = ::opendir(host.c_str());
  if (!d) return errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno);
  const int dirfd = ::dirfd(d);
  if (host.back() != '/') host += '/';
  // The per-entry calls are independent of each other: each full batch of
  // names goes to the helper threads while the directory is still being
  // read. The batches stay where they are (a deque does not move its
  // elements) until the group below, made after them, is done.
  std::deque<Batch> batches;
  const auto work = [dirfd, &host, fields](Batch& b) {
    bool xattrsUnsupported = false;
    for (std::size_t i = 0; i < b.entries.size(); ++i)
      if (!ReadOne(dirfd, host, b.types[i], fields, xattrsUnsupported, b.entries[i])) b.types[i] = kGone;
  };
  int code = 0;
  {
    TaskGroup group;
    Batch* filling = &batches.emplace_back();
    for (;;) {
      errno = 0;
      const dirent* de = ::readdir(d);
      if (!de) {
        // A directory removed while it is read ends like an empty one.
        if (errno != 0 && errno != ENOENT) code = ErrorFromErrno(errno);
        break;
      }
      if (keep && !keep(de->d_name)) continue;
      if ((fields & kFieldDirectoriesOnly) && de->d_type != DT_DIR && de->d_type != DT_LNK && de->d_type != DT_UNKNOWN)
        continue;
      if (filling->entries.empty()) {
        filling->entries.reserve(kBatchSize);
        filling->types.reserve(kBatchSize);
      }
      filling->entries.emplace_back().name = de->d_name;
      filling->types.push_back(de->d_type);
      if (filling->entries.size() == kBatchSize) {
        group.Add([&work, filling] { work(*filling); });
        filling = &batches.emplace_back();
      }
    }
    // The last part, and whatever no helper took, on this thread.
    work(*filling);
    group.Finish();
  }
  ::closedir(d);
  std::size_t kept = 0;
  for (const Batch& b : batches)
    kept += static_cast<std::size_t>(
        std::count_if(b.types.begin(), b.types.end(), [](unsigned char t) { return t != kGone; }));
  out.reserve(kept);
  for (Batch& b : batches)
    for (std::size_t i = 0; i < b.entries.size(); ++i)
      if (b.types[i] != kGone) out.push_back(std::move(b.entries[i]));
  return code;
}

int ReadEntry(std::string_view name, DirectoryEntry& out) {
  const std::string host = HostPath(name);
  if (host.empty()) return kErrorFileNotFound;
  struct statx st {};
  bool dangling = false;
  if (!StatAt(AT_FDCWD, host.c_str(), st, dangling)) return ErrorFromErrno(errno ? errno : ENOENT);
  const std::size_t slash = host.find_last_of('/');
  out.name = slash == std::string::npos ? host : host.substr(slash + 1);
  out.dangling = dangling;
  struct statx own {};
  out.link = dangling ||
             (::statx(AT_FDCWD, host.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &own) == 0 && S_ISLNK(own.stx_mode));
  FillEntry(host, st, out);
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

bool HasHiddenAttribute(const std::string& hostPath) {
  const std::string none;
  return ReadExtended(XattrTarget{AT_FDCWD, none, hostPath}, false).stored.hidden;
}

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

namespace {

DateTime FromSystem(std::int64_t seconds, long& offset) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  offset = tm.tm_gmtoff;
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0, tm.tm_wday};
}

// The calendar date and time of a local second count (days since 1970-01-01).
DateTime FromLocalSeconds(std::int64_t local) {
  const std::int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  const std::int64_t rest = local - days * 86400;
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return DateTime{
      year, month,  day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60),
      0,    weekday};
}

bool SameDateTime(const DateTime& a, const DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.weekday == b.weekday;
}

// The hour (of universal time) last converted, when the zone's offset holds
// all through it: listings convert many stamps of the same hours, and the
// system's conversion costs far more than the arithmetic.
struct OffsetHour {
  std::int64_t start = 0;
  long offset = 0;
  bool valid = false;
};

}  // namespace

DateTime LocalTime(std::int64_t seconds) {
  thread_local OffsetHour cached;
  const std::int64_t start = seconds >= 0 ? seconds / 3600 * 3600 : (seconds - 3599) / 3600 * 3600;
  if (cached.valid && cached.start == start) return FromLocalSeconds(seconds + cached.offset);
  long offset = 0, atStart = 0, atEnd = 0;
  const DateTime exact = FromSystem(seconds, offset);
  const DateTime first = FromSystem(start, atStart);
  FromSystem(start + 3599, atEnd);
  // An hour with a change of offset, or a zone that counts leap seconds (its
  // clock is no plain offset), is converted by the system every time.
  cached.valid = atStart == offset && atEnd == offset && SameDateTime(first, FromLocalSeconds(start + offset)) &&
                 SameDateTime(exact, FromLocalSeconds(seconds + offset));
  cached.start = start;
  cached.offset = offset;
  return exact;
}

}  // namespace kesh::os
