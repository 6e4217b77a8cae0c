// @exetype on small crafted program files: the new-format headers of OS/2,
// Windows and DOS programs and the module references that make a program of
// unspecified type a Presentation Manager one.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expand/functions.h"
#include "os/os_fixture.h"

namespace kesh {
namespace {

constexpr std::uint32_t kHeader = 0x80;

// An "MZ" file with its new header at 0x80 (or wherever newHeader says).
class Program {
 public:
  explicit Program(std::uint32_t newHeader = kHeader) : bytes_(0x200, 0) {
    bytes_[0] = 'M';
    bytes_[1] = 'Z';
    Put(0x3C, newHeader, 4);
  }
  Program& Text(std::uint32_t at, std::string_view text) {
    for (char c : text) Put(at++, static_cast<unsigned char>(c), 1);
    return *this;
  }
  // A value of size bytes at offset at, low byte first.
  Program& Put(std::uint32_t at, std::uint32_t value, int size) {
    if (bytes_.size() < at + size) bytes_.resize(at + size);
    for (int i = 0; i < size; ++i, value >>= 8) bytes_[at + i] = static_cast<char>(value & 0xFF);
    return *this;
  }
  // An NE header with its flags word, target system and module references.
  static Program Ne(std::uint16_t flags, int system = 1, const std::vector<std::string>& modules = {}) {
    Program p;
    p.Text(kHeader, "NE").Put(kHeader + 0x0C, flags, 2).Put(kHeader + 0x36, system, 1);
    p.Put(kHeader + 0x1E, modules.size(), 2).Put(kHeader + 0x28, 0x40, 2).Put(kHeader + 0x2A, 0x60, 2);
    std::uint32_t name = 1;  // offset 0 of the imported names is an empty entry
    for (std::size_t i = 0; i < modules.size(); ++i) {
      p.Put(kHeader + 0x40 + 2 * i, name, 2);
      p.Put(kHeader + 0x60 + name, modules[i].size(), 1).Text(kHeader + 0x60 + name + 1, modules[i]);
      name += modules[i].size() + 1;
    }
    return p;
  }
  // An LX (or LE) header with its system, module flags and imported modules.
  static Program Lx(std::uint32_t flags, int system = 1, const std::vector<std::string>& modules = {},
                    std::string_view magic = "LX") {
    Program p;
    p.Text(kHeader, magic).Put(kHeader + 0x0A, system, 2).Put(kHeader + 0x10, flags, 4);
    p.Put(kHeader + 0x70, 0xC0, 4).Put(kHeader + 0x74, modules.size(), 4);
    std::uint32_t at = kHeader + 0xC0;
    for (const std::string& m : modules) {
      p.Put(at, m.size(), 1).Text(at + 1, m);
      at += m.size() + 1;
    }
    return p;
  }
  const std::vector<char>& Bytes() const { return bytes_; }

 private:
  std::vector<char> bytes_;
};

class ExeType : public os::DriveFixture {
 protected:
  std::string TypeOf(const Program& program, const std::string& name = "prog.exe") {
    std::ofstream(root_ + "/" + name, std::ios::binary).write(program.Bytes().data(), program.Bytes().size());
    std::string result;
    EXPECT_EQ(CallVariableFunction("exetype", name, result), 0) << name;
    return result;
  }
};

TEST_F(ExeType, NewHeaders) {
  struct Case {
    const char* what;
    Program program;
    const char* type;
  } cases[] = {
      {"no new header", Program(0), "DOS"},
      {"new header past the end", Program(0x10000), "DOS"},
      {"unknown signature", Program().Text(kHeader, "ZZ"), "DOS"},
      {"NE full screen", Program::Ne(0x0100), "FS"},
      {"NE windowed", Program::Ne(0x0200), "AVIO"},
      {"NE window API", Program::Ne(0x0300), "PM"},
      {"NE library keeps its type", Program::Ne(0x8300), "PM"},
      {"NE no type, calls PMWIN", Program::Ne(0, 1, {"DOSCALLS", "pmwin"}), "PM"},
      {"NE no type, no PMWIN", Program::Ne(0, 1, {"DOSCALLS", "VIOCALLS"}), "FS"},
      {"NE for Windows 3.1", Program::Ne(0x0300, 2).Put(kHeader + 0x3E, 0x030A, 2), "WIN"},
      {"NE for Windows 2", Program::Ne(0x0000, 2).Put(kHeader + 0x3E, 0x0200, 2), "WIN"},
      {"LX windowed", Program::Lx(0x0200), "AVIO"},
      {"LX window API", Program::Lx(0x0300), "PM"},
      {"LX full screen", Program::Lx(0x0100), "FS"},
      {"LX no type, imports PMWIN", Program::Lx(0, 1, {"DOSCALLS", "PMWIN"}), "PM"},
      {"LE for Windows 386", Program::Lx(0, 4, {}, "LE"), "WIN"},
      {"PE", Program().Text(kHeader, std::string_view("PE\0\0", 4)), "WIN"},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeOf(c.program), c.type) << c.what;
}

TEST_F(ExeType, BatchFilesAreDosWhateverTheyHold) { EXPECT_EQ(TypeOf(Program::Ne(0x0300), "prog.bat"), "DOS"); }

}  // namespace
}  // namespace kesh
