// Directories whose entries are the kernel's view of the system rather than
// stored files: a search over a whole drive never walks into them.
#include <sys/vfs.h>

#include <array>
#include <string>

#include "os/paths.h"

namespace kesh::os {
namespace {

constexpr std::array<unsigned long, 21> kPseudoMagics = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458f6,  // hugetlbfs
    0x42494e4d,  // binfmt_misc
    0xde5e81e4,  // efivarfs
    0xf97cff8c,  // selinuxfs
    0x6e736673,  // nsfs
    0x0187,      // autofs
    0x50495045,  // pipefs
    0x534f434b,  // sockfs
};

}  // namespace

bool IsPseudoFileSystem(std::string_view directory) {
  const std::string host = HostPath(directory);
  if (host == "/proc" || host == "/sys" || host == "/dev") return true;
  struct statfs info {};
  if (::statfs(host.c_str(), &info) != 0) return false;
  const auto type = static_cast<unsigned long>(info.f_type);
  for (unsigned long magic : kPseudoMagics)
    if (type == magic) return true;
  return false;
}

}  // namespace kesh::os
