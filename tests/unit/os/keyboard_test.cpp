// Terminal key sequences decoded into the shell's key codes.
#include <gtest/gtest.h>

#include <string>

#include "os/keyboard.h"

namespace kesh::os {
namespace {

int Decode(const std::string& bytes) {
  std::size_t i = 0;
  return DecodeKey([&](int) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i++]) : -1; });
}

struct KeyCase {
  const char* bytes;
  int code;
};

// Test names show the key code rather than the bytes of the record.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << "key " << c.code; }

class KeyDecoding : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, GivesTheShellsKeyCode) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().code) << GetParam().bytes + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecoding,
    ::testing::Values(KeyCase{"a", 'a'}, KeyCase{"\r", 13}, KeyCase{"\x7f", 8}, KeyCase{"\x08", 127},
                      KeyCase{"\x1b", 27},  // a lone Esc times out
                      KeyCase{"\x1b[A", 256 + 72}, KeyCase{"\x1bOB", 256 + 80}, KeyCase{"\x1b[1;5D", 256 + 115},
                      KeyCase{"\x1b[1;3C", 256 + 157}, KeyCase{"\x1b[H", 256 + 71}, KeyCase{"\x1b[4~", 256 + 79},
                      KeyCase{"\x1b[2~", 256 + 82}, KeyCase{"\x1b[3;5~", 256 + 147}, KeyCase{"\x1b[5~", 256 + 73},
                      KeyCase{"\x1b[6;5~", 256 + 118}, KeyCase{"\x1bOP", 256 + 59}, KeyCase{"\x1b[15~", 256 + 63},
                      KeyCase{"\x1b[21;2~", 256 + 93}, KeyCase{"\x1b[23~", 256 + 133}, KeyCase{"\x1b[24;3~", 256 + 140},
                      KeyCase{"\x1b[1;5P", 256 + 94}, KeyCase{"\x1b[Z", 256 + 15}, KeyCase{"\x1bx", 256 + 45},
                      KeyCase{"\x1b"
                              "1",
                              256 + 120},
                      KeyCase{"\x1b\x7f", 256 + 14}, KeyCase{"\x1b[13;5u", 10}, KeyCase{"\x1b[9;5u", 256 + 148},
                      KeyCase{"\x1b[127;5u", 127}, KeyCase{"\x1b[27;5;13~", 10},
                      // unknown or broken sequences are no key at all (never an Esc that erases the line)
                      KeyCase{"\x1b[99;9X", kKeyIgnored}, KeyCase{"\x1b[9\x01", kKeyIgnored},
                      KeyCase{"\x1b[200~", kKeyPasteEvent}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(KeyDecoding, EscapeBeforeAnOrdinaryKeyLeavesThatKey) {
  std::string bytes = "\x1b!";
  std::size_t i = 0;
  auto next = [&](int) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i++]) : -1; };
  EXPECT_EQ(DecodeKey(next), 27);
  EXPECT_EQ(DecodeKey(next), '!');
}

}  // namespace
}  // namespace kesh::os
