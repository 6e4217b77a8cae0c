// @exetype: the kind of program a file is. A Linux program or script is a
// text-mode program, a file without execute permission is unknown, and an
// "MZ" file is judged by its new-format header as the system's loader would:
// NE and LX/LE headers carry the OS/2 type in their flags (or name Windows
// as their system), a PE header is a Windows program, and without a new
// header it is a DOS program.
#include <array>
#include <cstdint>
#include <optional>

#include "core/launch.h"
#include "expand/functions.h"
#include "filecmds/files.h"
#include "os/files.h"
#include "os/paths.h"
#include "os/process.h"
#include "text/ascii.h"
#include "text/path_parts.h"

namespace kesh::functions {
namespace {

// Type bits as the system reports them.
constexpr int kTypeMask = 0x1623;  // the bits kept since version 2.0
constexpr int kTypeLibrary = 0x10;
constexpr int kTypeWindows = 0x1000;  // protected-mode Windows 3.1 and later
constexpr int kTypeWindowsOld = 0x400;
constexpr int kTypeOs2 = 3;  // 1 full screen, 2 windowed, 3 Presentation Manager

constexpr std::uint32_t kNewHeaderAt = 0x3C;
constexpr std::uint32_t kMzHeaderSize = 0x40;
constexpr std::size_t kHeaderBytes = 0x80;
constexpr std::uint32_t kModuleNamesMax = 4096;  // more references than any real program has

// The systems an NE or LX/LE header names.
constexpr int kSystemWindows = 2;
constexpr int kSystemWindows386 = 4;

class ProgramFile {
 public:
  explicit ProgramFile(os::Handle handle) : handle_(handle) {}

  bool Read(std::uint64_t at, void* buffer, std::size_t size) const {
    std::size_t got = 0;
    return os::ReadAt(handle_, static_cast<std::int64_t>(at), buffer, size, got) == 0 && got == size;
  }
  std::optional<std::uint32_t> Word(std::uint64_t at) const { return Little(at, 2); }
  std::optional<std::uint32_t> Long(std::uint64_t at) const { return Little(at, 4); }
  // A name of a length byte and its characters.
  std::optional<std::string> CountedName(std::uint64_t at) const {
    unsigned char length = 0;
    if (!Read(at, &length, 1)) return std::nullopt;
    std::string name(length, '\0');
    if (!Read(at + 1, name.data(), length)) return std::nullopt;
    return name;
  }

 private:
  std::optional<std::uint32_t> Little(std::uint64_t at, std::size_t size) const {
    std::array<unsigned char, 4> bytes{};
    if (!Read(at, bytes.data(), size)) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | bytes[i];
    return value;
  }
  os::Handle handle_;
};

bool IsPmModule(const std::optional<std::string>& name) { return name && EqualNoCase(*name, "PMWIN"); }

// An NE header: the application type in the high byte of its flags, or Windows.
int NewExecutableType(const ProgramFile& file, std::uint32_t header) {
  const auto flags = file.Word(header + 0x0C);
  const auto modules = file.Word(header + 0x1E);
  const auto references = file.Word(header + 0x28);
  const auto names = file.Word(header + 0x2A);
  unsigned char system = 0;
  if (!flags || !modules || !references || !names || !file.Read(header + 0x36, &system, 1)) return kAppDos;
  if (system == kSystemWindows || system == kSystemWindows386) {
    const auto version = file.Word(header + 0x3E);
    return version && *version >= 0x030A ? kTypeWindows : kTypeWindowsOld;
  }
  int type = static_cast<int>(*flags >> 8) & kTypeOs2;
  if (*flags & 0x8000) type |= kTypeLibrary;
  if ((type & kTypeOs2) != 0) return type;
  // No type given: a program that calls the Presentation Manager is one of its programs.
  for (std::uint32_t i = 0; i < std::min(*modules, kModuleNamesMax); ++i) {
    const auto offset = file.Word(header + *references + 2 * i);
    if (!offset) break;
    if (IsPmModule(file.CountedName(header + *names + *offset))) return type | kTypeOs2;
  }
  return type;
}

// An LX or LE header: the type in its module flags, the module type beside it.
int LinearExecutableType(const ProgramFile& file, std::uint32_t header) {
  const auto system = file.Word(header + 0x0A);
  const auto flags = file.Long(header + 0x10);
  if (!system || !flags) return kAppDos;
  if (*system == kSystemWindows || *system == kSystemWindows386) return kTypeWindows;
  int type = static_cast<int>(*flags >> 8) & kTypeOs2;
  if ((*flags & 0x38000) == 0x8000) type |= kTypeLibrary;
  if ((type & kTypeOs2) != 0) return type;
  const auto table = file.Long(header + 0x70);
  const auto count = file.Long(header + 0x74);
  if (!table || !count) return type;
  std::uint64_t at = header + static_cast<std::uint64_t>(*table);
  for (std::uint32_t i = 0; i < std::min(*count, kModuleNamesMax); ++i) {
    const auto name = file.CountedName(at);
    if (!name) break;
    if (IsPmModule(name)) return type | kTypeOs2;
    at += name->size() + 1;
  }
  return type;
}

// The type bits of an "MZ" file; a DOS program unless a new header says otherwise.
int MzProgramType(const std::string& name) {
  os::Handle handle = -1;
  if (os::OpenFile(name, os::OpenMode::Read, handle) != 0) return kAppDos;
  const os::OwnedHandle owned(handle);
  const ProgramFile file(handle);
  const auto header = file.Long(kNewHeaderAt);
  std::array<char, 4> magic{};
  if (!header || *header < kMzHeaderSize || !file.Read(*header, magic.data(), magic.size())) return kAppDos;
  const std::string_view signature(magic.data(), 2);
  if (signature == "NE") return NewExecutableType(file, *header);
  if (signature == "LX" || signature == "LE") return LinearExecutableType(file, *header);
  if (std::string_view(magic.data(), 4) == std::string_view("PE\0\0", 4)) return kTypeWindows;
  return kAppDos;
}

bool IsBatchName(std::string_view name) {
  const std::string file = FileNamePart(name);
  const std::size_t dot = file.rfind('.');
  return dot != std::string::npos && EqualNoCase(std::string_view(file).substr(dot), ".bat");
}

std::string_view TypeName(int type) {
  if (type & kAppWindows) return "WIN";
  if (type & kAppDos) return "DOS";
  switch (type & kTypeOs2) {
    case kAppWindowCompatible: return "AVIO";
    case kAppPresentationManager: return "PM";
    default: return "FS";
  }
}

}  // namespace

int ExeType(Call& call) {
  const auto full = MakeFullPath(NameArgument(call.argument), false);
  if (!full) return -1;
  // Only a plain file is opened: a FIFO without a writer would wait.
  const os::ProgramFileFacts facts = os::ProbeProgramFile(os::HostPath(*full));
  const int type = facts.exists ? AppType(*full) : -1;
  if (type == kAppDos && !IsBatchName(*full))
    call.result = TypeName(MzProgramType(*full) & kTypeMask);
  else if (type >= 0 && (type & kAppDos))
    call.result = "DOS";
  else
    call.result = type >= 0 && facts.executable ? "AVIO" : "UNKNOWN";
  return 0;
}

}  // namespace kesh::functions
