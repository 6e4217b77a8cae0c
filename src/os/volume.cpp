// Volume labels, serial numbers and disk space of the drives' file systems.
#include "os/volume.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "os/errors.h"
#include "os/paths.h"
#include "text/ascii.h"

namespace kesh::os {
namespace {

// The label the file system keeps, asked through a descriptor of its root.
std::string FileSystemLabel(const std::string& root) {
  // The label ioctl needs an open descriptor, and O_DIRECTORY makes the open fail on a root that
  // is not a directory. Any failure here gives an empty label, which sends ReadVolumeInfo on to
  // LinkedLabel.
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  // One zeroed byte beyond FSLABEL_MAX keeps the text terminated even if the call fills everything
  // before it.
  std::array<char, FSLABEL_MAX + 1> label{};
  const bool ok = ::ioctl(fd, FS_IOC_GETFSLABEL, label.data()) == 0;
  ::close(fd);
  return ok ? std::string(label.data()) : std::string();
}

// A by-label link whose device is the one holding root (the links name the
// block devices, which need no privileges to look at).
std::string LinkedLabel(const std::string& root) {
  struct stat rootStat {};
  if (::stat(root.c_str(), &rootStat) != 0) return {};
  DIR* d = ::opendir("/dev/disk/by-label");
  if (!d) return {};
  std::string found;
  while (const dirent* de = ::readdir(d)) {
    if (de->d_name[0] == '.') continue;
    struct stat dev {};
    const std::string link = std::string("/dev/disk/by-label/") + de->d_name;
    // stat follows the link, so st_rdev is the number of the device it names, while st_dev of the
    // root is the device holding that directory. A file system without a block device of its own
    // matches no link and stays without a label.
    if (::stat(link.c_str(), &dev) == 0 && S_ISBLK(dev.st_mode) && dev.st_rdev == rootStat.st_dev) {
      found = de->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::optional<std::uint64_t> NumberSetting(char drive, std::string_view key, int base) {
  const std::optional<std::string> text = VolumeSetting(drive, key);
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  // strtoull reports overflow only through errno, so an older error must be cleared first.
  // Trailing text is refused as well: "12k" in base 10 stops at the k and counts as not set.
  errno = 0;
  const unsigned long long value = std::strtoull(text->c_str(), &end, base);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> VolumeSetting(char drive, std::string_view key) {
  const char* setting = std::getenv("KESH_VOLUMES");
  if (!setting) return std::nullopt;
  std::string_view rest(setting);
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view item = rest.substr(0, end);
    // Advanced before the item is checked, so that the continue below moves on to the next drive's
    // item. For drive 'e' and key "FS", "C=label:WORK;E=fs:FAT" skips the first item and returns
    // "FAT".
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (item.size() < 2 || UpperAscii(item[0]) != UpperAscii(drive) || item[1] != '=') continue;
    item.remove_prefix(2);
    while (!item.empty()) {
      const std::size_t comma = item.find(',');
      const std::string_view pair = item.substr(0, comma);
      item = comma == std::string_view::npos ? std::string_view() : item.substr(comma + 1);
      // Only the first colon separates, so a value may contain colons but no comma or semicolon.
      const std::size_t colon = pair.find(':');
      if (colon != std::string_view::npos && EqualNoCase(pair.substr(0, colon), key))
        return std::string(pair.substr(colon + 1));
    }
  }
  return std::nullopt;
}

int ReadVolumeInfo(char drive, VolumeInfo& out) {
  // Cleared before the first check, so a failed call leaves no values of an earlier drive behind.
  out = VolumeInfo{};
  if (!DriveExists(drive)) return kErrorInvalidDrive;
  const std::string root = DriveRoot(drive);
  struct statfs info {};
  if (::statfs(root.c_str(), &info) != 0) return ErrorFromErrno(errno);
  // A label that is set but empty ("C=label:") still counts: the volume then shows none, and the
  // file system is not asked.
  if (const auto label = VolumeSetting(drive, "label"))
    out.label = *label;
  else if (out.label = FileSystemLabel(root); out.label.empty())
    out.label = LinkedLabel(root);
  if (const auto serial = NumberSetting(drive, "serial", 16)) {
    out.serial = static_cast<std::uint32_t>(*serial);
  } else {
    // The id is two 32-bit words (from the UUID on most disk file systems).
    std::array<std::uint32_t, 2> words{};
    static_assert(sizeof info.f_fsid == sizeof words);
    __builtin_memcpy(words.data(), &info.f_fsid, sizeof words);
    // Both words take part in the serial: 0x12345678 and 0x0000ffff give 0x1234a987.
    out.serial = words[0] ^ words[1];
  }
  return 0;
}

int ReadDiskSpace(char drive, DiskSpace& out) {
  out = DiskSpace{};
  if (!DriveExists(drive)) return kErrorInvalidDrive;
  struct statvfs info {};
  if (::statvfs(DriveRoot(drive).c_str(), &info) != 0) return ErrorFromErrno(errno);
  // statvfs counts blocks in f_frsize units; f_bsize stands in when that is 0. With 4096-byte
  // fragments, 1000 available blocks are 4096000 bytes.
  const std::uint64_t fragment = info.f_frsize ? info.f_frsize : info.f_bsize;
  out.freeBytes = NumberSetting(drive, "free", 10).value_or(static_cast<std::uint64_t>(info.f_bavail) * fragment);
  out.totalBytes = NumberSetting(drive, "total", 10).value_or(static_cast<std::uint64_t>(info.f_blocks) * fragment);
  out.unitSize = NumberSetting(drive, "unit", 10).value_or(info.f_bsize);
  return 0;
}

}  // namespace kesh::os

namespace kesh::os {

bool IsRemovableDrive(char drive) {
  struct stat st {};
  if (::stat(DriveRoot(drive).c_str(), &st) != 0) return false;
  const std::string device =
      "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  // The /sys/dev/block entry is a link, so ".." leads to the parent of the real device directory:
  // for a partition, its disk. The first flag that can be read decides.
  for (const char* flag : {"/removable", "/../removable"}) {
    std::ifstream in(device + flag);
    char c = 0;
    if (in.get(c)) return c == '1';
  }
  return false;
}

}  // namespace kesh::os
