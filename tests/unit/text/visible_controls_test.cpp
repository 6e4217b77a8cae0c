/*
 * Runs VisibleControls over pairs of input and expected output: control bytes become a caret and a
 * character, valid UTF-8 stays, and a stray byte becomes a question mark.
 */
#include <gtest/gtest.h>

#include "text/display_text.h"

namespace kesh {
namespace {

// Bell is 7, and 7 + 64 is G, hence ^G.
TEST(VisibleControls, ControlCharactersBecomeVisibleOthersStay) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain text", "plain text"},
      {"\x1b]2;pwned\a", "^[]2;pwned^G"},
      {"tab\there", "tab^Ihere"},
      {"del\x7f", "del^?"},
      {"csi\xc2\x9b"
       "31m",
       "csi^[[31m"},                                             // the C1 form of ESC [
      {"caf\xc3\xa9 \xe2\x94\x80", "caf\xc3\xa9 \xe2\x94\x80"},  // UTF-8 passes unchanged
      {"bad\xff", "bad?"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleControls(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kesh
