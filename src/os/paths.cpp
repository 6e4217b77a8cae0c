// Drive letters over host directories, each drive with its own current
// directory; the process's working directory is that of the current drive.
#include "os/paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "os/dir_cache.h"
#include "os/errors.h"
#include "os/host_file.h"
#include "os/path_env.h"
#include "os/process_info.h"
#include "os/volume.h"
#include "text/ascii.h"

namespace kesh::os {
namespace {

struct Drives {
  std::array<std::string, 26> root;  // host directory; "" = no such drive
  std::array<std::string, 26> cwd;   // "\" or "\dir\sub"
  std::array<std::string, 26> fileSystem;
  char current = 'C';
};

bool IsSlash(char c) { return c == '\\' || c == '/'; }
std::size_t Index(char drive) { return static_cast<std::size_t>(UpperAscii(drive) - 'A'); }
bool ValidLetter(char drive) {
  const char d = UpperAscii(drive);
  return d >= 'A' && d <= 'Z';
}

// An absolute path without "." or ".." components or doubled slashes.
bool PlainAbsolute(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t next = std::min(path.find('/', at + 1), path.size());
    const std::string_view part = path.substr(at + 1, next - at - 1);
    if ((part.empty() && next < path.size()) || part == "." || part == "..") return false;
    at = next;
  }
  return true;
}

// A drive's root with every link resolved. The working directory is such a
// path already: a root that is it or one of the directories above it, spelled
// plainly, needs no lookup (the usual case: the shell starts on its drive).
std::string NormalRoot(std::string root, const std::string& workingDirectory) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root == "/") return root;
  const bool aboveWorking = workingDirectory.compare(0, root.size(), root) == 0 &&
                            (workingDirectory.size() == root.size() || workingDirectory[root.size()] == '/');
  if (aboveWorking && PlainAbsolute(root)) return root;
  if (char* real = ::realpath(root.c_str(), nullptr)) {
    root = real;
    std::free(real);
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root.empty() ? "/" : root;
}

// The part of host below root ("" when host is root), or nullopt when outside.
std::optional<std::string> BelowRoot(const std::string& root, const std::string& host) {
  if (root == "/") return host.size() > 1 ? host.substr(1) : std::string();
  if (host == root) return std::string();
  if (host.size() > root.size() && host.compare(0, root.size(), root) == 0 && host[root.size()] == '/')
    return host.substr(root.size() + 1);
  return std::nullopt;
}

std::string ShellTail(std::string rel) {
  for (char& c : rel)
    if (c == '/') c = '\\';
  return "\\" + rel;
}

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

Drives LoadDrives() {
  Drives d;
  d.root[Index('C')] = "/";
  const std::string here = WorkingDirectory();
  if (const char* setting = std::getenv("KESH_DRIVES")) {
    std::string_view rest(setting);
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      const std::string_view item = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (item.size() >= 3 && ValidLetter(item[0]) && item[1] == '=')
        d.root[Index(item[0])] = NormalRoot(std::string(item.substr(2)), here);
    }
  }
  // Every host path has a drive: when none has the host root as its root
  // (C: mapped elsewhere, say), the root gets the last free letter (Z:
  // normally), so a program's own directory outside the drives still has a
  // name of its own instead of being read as a path on C:.
  if (std::none_of(d.root.begin(), d.root.end(), [](const std::string& r) { return r == "/"; })) {
    for (std::size_t i = 26; i-- > 3;) {
      if (d.root[i].empty()) {
        d.root[i] = "/";
        break;
      }
    }
  }
  for (auto& c : d.cwd) c = "\\";
  // The current drive is the one whose root holds the working directory most closely.
  std::size_t best = 0;
  bool found = false;
  for (std::size_t i = 0; i < 26; ++i) {
    if (d.root[i].empty()) continue;
    if (auto rel = BelowRoot(d.root[i], here); rel && (!found || d.root[i].size() > best)) {
      found = true;
      best = d.root[i].size();
      d.current = static_cast<char>('A' + i);
      d.cwd[i] = ShellTail(*rel);
    }
  }
  return d;
}

Drives& TheDrives() {
  static Drives drives = LoadDrives();
  return drives;
}

struct SplitName {
  char drive;
  std::string_view rest;
};

SplitName Split(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && ValidLetter(name[0])) return {UpperAscii(name[0]), name.substr(2)};
  return {TheDrives().current, name};
}

void Resolve(std::vector<std::string>& parts, std::string_view path) {
  for (std::size_t i = 0; i < path.size();) {
    while (i < path.size() && IsSlash(path[i])) ++i;
    std::size_t j = i;
    while (j < path.size() && !IsSlash(path[j])) ++j;
    const std::string_view c = path.substr(i, j - i);
    i = j;
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(c);
  }
}

// Components of the full name of name on its drive.
std::vector<std::string> FullComponents(char drive, std::string_view rest) {
  std::vector<std::string> parts;
  if (rest.empty() || !IsSlash(rest[0])) Resolve(parts, TheDrives().cwd[Index(drive)]);
  Resolve(parts, rest);
  return parts;
}

struct HostLookup {
  std::string path;
  bool exists = false;
};

std::string Child(const std::string& dir, std::string_view name) {
  return dir.back() == '/' ? dir + std::string(name) : dir + '/' + std::string(name);
}

std::string JoinHost(std::string path, const std::vector<std::string>& parts, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) path = Child(path, parts[i]);
  return path;
}

// Directories resolved during one listing scope: the candidates of a program
// search share their directory, which is then resolved once, found or not.
struct ResolvedDirectory {
  std::string path;  // spelled as on disk as far as it exists
  bool exists = false;
};

std::unordered_map<std::string, ResolvedDirectory>& ResolvedInScope() {
  static std::unordered_map<std::string, ResolvedDirectory> resolved;
  static std::uint64_t scope = 0;
  if (ActiveListingScope() != scope) {
    resolved.clear();
    scope = ActiveListingScope();
  }
  return resolved;
}

void RememberDirectory(const std::string& asTyped, ResolvedDirectory resolved) {
  if (ActiveListingScope() != 0) ResolvedInScope().insert_or_assign(asTyped, std::move(resolved));
}

// The last name looked up in a directory resolved before.
HostLookup LookUpIn(const ResolvedDirectory& dir, const std::string& name) {
  if (!dir.exists) return {Child(dir.path, name), false};
  std::optional<ScopedAnswer> known = LookUpInScope(dir.path, name);
  if (!known) known = LookUpInCachedListing(dir.path, name);
  if (known)
    return known->name ? HostLookup{Child(dir.path, *known->name), true} : HostLookup{Child(dir.path, name), false};
  if (auto found = FindNameIgnoringCase(dir.path, name)) return {Child(dir.path, *found), true};
  return {Child(dir.path, name), false};
}

// The host path with each name spelled as on disk. The exact spelling is tried
// whole, then with only the last name looked up, and only then name by name:
// the usual cases cost one or two calls instead of one per directory.
// exactMissing: the caller asked the system for the exact spelling already.
// listFirst: the last name is looked for in its directory's listing (read
// once, exact spelling first), not by its exact spelling first.
HostLookup LookUpHost(char drive, const std::vector<std::string>& parts, bool exactMissing = false,
                      bool listFirst = false) {
  const std::string root = DriveRoot(drive);
  if (root.empty()) return {};
  std::string exact = JoinHost(root, parts, parts.size());
  if (parts.empty()) {
    const bool exists = LinkExists(exact);  // before the move below empties it
    return {std::move(exact), exists};
  }
  const std::string parent = JoinHost(root, parts, parts.size() - 1);
  if (ActiveListingScope() != 0)
    if (const auto it = ResolvedInScope().find(parent); it != ResolvedInScope().end())
      return LookUpIn(it->second, parts.back());
  if (const auto known = LookUpInScope(parent, parts.back())) {
    if (!known->name) return {std::move(exact), false};
    return {Child(parent, *known->name), true};
  }
  // Inside a scope (the candidates of a program search), a directory whose
  // listing this process holds is checked once and then answers every
  // candidate: one call per directory instead of one per candidate.
  if (const auto cached = LookUpInCachedListing(parent, parts.back())) {
    RememberDirectory(parent, {parent, true});
    if (!cached->name) return {std::move(exact), false};
    return {Child(parent, *cached->name), true};
  }
  if (!exactMissing && !listFirst && LinkExists(exact)) return {std::move(exact), true};
  if (const CaseVariant last = FindCaseVariant(parent, parts.back(), listFirst); last.directoryExists) {
    RememberDirectory(parent, {parent, true});
    if (!last.name) return {std::move(exact), false};
    return {Child(parent, *last.name), true};
  }
  ResolvedDirectory dir{root, true};
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string actual = parts[i];
    if (dir.exists) {
      std::optional<ScopedAnswer> known = LookUpInScope(dir.path, parts[i]);
      if (!known) known = ScopedAnswer{FindNameIgnoringCase(dir.path, parts[i])};
      if (known->name)
        actual = *known->name;
      else
        dir.exists = false;  // below a missing name nothing can exist
    }
    dir.path = Child(dir.path, actual);
  }
  RememberDirectory(parent, dir);
  return LookUpIn(dir, parts.back());
}

std::string HostOf(char drive, const std::vector<std::string>& parts) { return LookUpHost(drive, parts).path; }

// The file system's name from the mount table (only for a type statfs does not name).
std::string MountedFileSystemName(const std::string& root) {
  const std::string mounts = ReadHostFile("/proc/self/mounts");
  std::string bestType = "UNKNOWN";
  std::size_t bestLength = 0;
  std::size_t pos = 0;
  while (pos < mounts.size()) {
    std::size_t end = mounts.find('\n', pos);
    if (end == std::string::npos) end = mounts.size();
    // "device mount-point type options ...", blank-separated.
    std::vector<std::string> fields;
    for (std::size_t i = pos; i < end && fields.size() < 3;) {
      while (i < end && mounts[i] == ' ') ++i;
      std::size_t j = i;
      while (j < end && mounts[j] != ' ') ++j;
      if (j > i) fields.emplace_back(mounts, i, j - i);
      i = j;
    }
    pos = end + 1;
    if (fields.size() < 3) continue;
    const std::string& point = fields[1];
    const std::string& type = fields[2];
    if (BelowRoot(point, root) && point.size() >= bestLength) {
      bestLength = point.size();
      bestType = type;
    }
  }
  if (bestType == "vfat" || bestType == "msdos") return "FAT";
  if (bestType == "iso9660") return "CDFS";
  for (char& c : bestType) c = UpperAscii(c);
  return bestType;
}

// One statfs names the common file systems; the mount table is read only for others.
std::string ReadFileSystemName(const std::string& root) {
  struct statfs info {};
  if (::statfs(root.c_str(), &info) != 0) return MountedFileSystemName(root);
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x4d44: return "FAT";   // vfat, msdos
    case 0x9660: return "CDFS";  // iso9660
    case 0xef53: return "EXT4";  // ext2, ext3 and ext4 share the magic
    case 0x01021994: return "TMPFS";
    case 0x9123683e: return "BTRFS";
    case 0x58465342: return "XFS";
    case 0x794c7630: return "OVERLAY";
    case 0x6969: return "NFS";
    case 0x65735546: return "FUSE";
    default: return MountedFileSystemName(root);
  }
}

}  // namespace

namespace {
unsigned driveTableLoads = 0;
}

void LoadDriveTable() {
  TheDrives() = LoadDrives();
  ++driveTableLoads;
}

unsigned DriveTableGeneration() { return driveTableLoads; }

bool DriveExists(char drive) { return ValidLetter(drive) && !TheDrives().root[Index(drive)].empty(); }

std::string DriveRoot(char drive) { return DriveExists(drive) ? TheDrives().root[Index(drive)] : std::string(); }

bool CurrentDirectoryIsSafe() {
  // The directory as the search names it; its status also confirms the
  // listing held of it for the search under way.
  const std::string here = ExactHostPath(".");
  struct stat st {};
  if (here.empty() || ::stat(here.c_str(), &st) != 0) return false;
  NoteDirectoryStatus(here, st);
  const auto self = static_cast<uid_t>(EffectiveUserId());
  const bool owner = st.st_uid == self || st.st_uid == 0;
  return owner && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

char CurrentDrive() { return TheDrives().current; }

int SetCurrentDrive(char drive) {
  if (!DriveExists(drive)) return kErrorInvalidDrive;
  Drives& d = TheDrives();
  const char letter = UpperAscii(drive);
  std::string host = HostOf(letter, FullComponents(letter, d.cwd[Index(letter)]));
  if (::chdir(host.c_str()) != 0) {
    // The directory went away: fall back to the root of the drive.
    host = DriveRoot(letter);
    if (::chdir(host.c_str()) != 0) return ErrorFromErrno(errno);
    d.cwd[Index(letter)] = "\\";
  }
  d.current = letter;
  return 0;
}

std::string CurrentDirectory(char drive) { return DriveExists(drive) ? TheDrives().cwd[Index(drive)] : std::string(); }

int SetCurrentDirectory(std::string_view path) {
  const SplitName split = Split(path);
  if (!DriveExists(split.drive)) return kErrorInvalidDrive;
  const std::string host = HostOf(split.drive, FullComponents(split.drive, split.rest));
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return kErrorPathNotFound;
  if (::access(host.c_str(), X_OK) != 0) return kErrorAccessDenied;
  Drives& d = TheDrives();
  if (split.drive == d.current && ::chdir(host.c_str()) != 0) return ErrorFromErrno(errno);
  const auto rel = BelowRoot(DriveRoot(split.drive), host);
  d.cwd[Index(split.drive)] = ShellTail(rel.value_or(std::string()));
  return 0;
}

std::string FullName(std::string_view name) {
  const SplitName split = Split(name);
  std::string out{split.drive, ':'};
  const auto parts = FullComponents(split.drive, split.rest);
  if (parts.empty()) return out + "\\";
  for (const std::string& p : parts) out += "\\" + p;
  return out;
}

std::string HostPath(std::string_view name) {
  const SplitName split = Split(name);
  return HostOf(split.drive, FullComponents(split.drive, split.rest));
}

std::string ExactHostPath(std::string_view name) {
  const SplitName split = Split(name);
  const std::string root = DriveRoot(split.drive);
  if (root.empty()) return root;
  const std::vector<std::string> parts = FullComponents(split.drive, split.rest);
  return JoinHost(root, parts, parts.size());
}

EntryLookup LookUpEntry(const std::string& hostDirectory, const std::string& name) {
  std::optional<ScopedAnswer> known = LookUpInScope(hostDirectory, name);
  if (!known) known = LookUpInCachedListing(hostDirectory, name);
  if (known) return {known->name ? std::optional(Child(hostDirectory, *known->name)) : std::nullopt, true};
  if (std::string exact = Child(hostDirectory, name); LinkExists(exact)) return {std::move(exact), true};
  const CaseVariant variant = FindCaseVariant(hostDirectory, name);
  return {variant.name ? std::optional(Child(hostDirectory, *variant.name)) : std::nullopt, variant.directoryExists};
}

std::optional<std::string> CaseVariantHostPath(std::string_view name) {
  const SplitName split = Split(name);
  HostLookup found = LookUpHost(split.drive, FullComponents(split.drive, split.rest), true);
  if (!found.exists) return std::nullopt;
  return std::move(found.path);
}

std::optional<std::string> ListedHostPath(std::string_view name) {
  const SplitName split = Split(name);
  HostLookup found = LookUpHost(split.drive, FullComponents(split.drive, split.rest), false, true);
  if (!found.exists) return std::nullopt;
  return std::move(found.path);
}

std::optional<std::string> ExistingHostPath(std::string_view name) {
  const SplitName split = Split(name);
  HostLookup found = LookUpHost(split.drive, FullComponents(split.drive, split.rest));
  if (!found.exists) return std::nullopt;
  return std::move(found.path);
}

std::string ShellName(std::string_view hostPath) {
  std::string host(hostPath);
  if (host.empty() || host[0] != '/') host = WorkingDirectory() + "/" + host;
  std::vector<std::string> parts;
  Resolve(parts, host);
  host.clear();
  for (const std::string& p : parts) host += "/" + p;
  if (host.empty()) host = "/";
  const Drives& d = TheDrives();
  std::optional<std::string> best;
  char bestDrive = 0;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < 26; ++i) {
    if (d.root[i].empty()) continue;
    if (auto rel = BelowRoot(d.root[i], host); rel && (!best || d.root[i].size() > bestLength)) {
      best = rel;
      bestLength = d.root[i].size();
      bestDrive = static_cast<char>('A' + i);
    }
  }
  if (!best) return host;
  return std::string{bestDrive, ':'} + ShellTail(*best);
}

std::string FileSystemName(char drive) {
  if (!DriveExists(drive)) return {};
  std::string& cached = TheDrives().fileSystem[Index(drive)];
  if (cached.empty()) cached = UpperCopy(VolumeSetting(drive, "fs").value_or(ReadFileSystemName(DriveRoot(drive))));
  return cached;
}

bool IsFatDrive(char drive) { return FileSystemName(drive) == "FAT"; }

}  // namespace kesh::os
