// Volumes behind the drives: label, serial number and space. A Linux file
// system's label is read from the file system itself (the label ioctl) or the
// /dev/disk/by-label links, its serial number folded from statfs's file system
// id. KESH_VOLUMES can set any of these per drive, for tests and for file
// systems that carry no label: "C=label:WORK,serial:1a2b3c4d;E=fs:FAT"
// (keys label, serial, fs, free, total, unit).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kesh::os {

struct VolumeInfo {
  std::string label;         // "" when the volume has none
  std::uint32_t serial = 0;  // 0 when unknown
};
// 0 or a system error (15 for a drive that does not exist).
int ReadVolumeInfo(char drive, VolumeInfo& out);

struct DiskSpace {
  std::uint64_t freeBytes = 0;  // free to this user
  std::uint64_t totalBytes = 0;
  std::uint64_t unitSize = 0;  // allocation unit in bytes; 0 when unknown
};
// 0 or a system error.
int ReadDiskSpace(char drive, DiskSpace& out);

// The KESH_VOLUMES value of key for drive, when it sets one.
std::optional<std::string> VolumeSetting(char drive, std::string_view key);

}  // namespace kesh::os

namespace kesh::os {
// Whether the block device behind the drive reports removable media (its
// /sys "removable" flag, or its parent disk's for a partition).
bool IsRemovableDrive(char drive);
}  // namespace kesh::os
