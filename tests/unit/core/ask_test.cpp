// AskYesNo with keys read from redirected input.
#include <string>

#include <gtest/gtest.h>

#include "config/options.h"
#include "core/messages.h"
#include "core/test_capture.h"

namespace kesh {
namespace {

using testing_support::CapturedHandle;

struct AskCase {
  const char* keys;
  bool withR;
  int result;
  const char* output;
};

TEST(AskYesNo, EchoesRejectsAndAccepts) {
  const AskCase cases[] = {
      {"y", false, 'Y', "Delete (Y/N)? Y\r\n"},
      {"n", true, 'N', "Delete (Y/N/R)? N\r\n"},
      {"xzY", false, 'Y', "Delete (Y/N)? X\b \bZ\b \bY\r\n"},
      {"r", false, -1, "Delete (Y/N)? R\b \b\r\n"},
      {"r", true, 'R', "Delete (Y/N/R)? R\r\n"},
      {"\x1b", true, 27, "Delete (Y/N/R)? \r\n"},
      {"\x1bn", false, 'N', "Delete (Y/N)? N\r\n"},
      {"", false, -1, "Delete (Y/N)? \r\n"},
  };
  const auto savedLength = Options().BeepLength;
  Options().BeepLength = 0;
  for (const AskCase& c : cases) {
    int result = 0;
    std::string output;
    {
      CapturedHandle in(0, c.keys), out(1);
      result = AskYesNo("Delete", c.withR);
      output = out.Release();
    }
    // The terminal bell of a rejected key may share the output; it is not part of the question.
    std::erase(output, '\a');
    EXPECT_EQ(result, c.result) << "keys \"" << c.keys << "\"";
    EXPECT_EQ(output, c.output) << "keys \"" << c.keys << "\"";
  }
  Options().BeepLength = savedLength;
}

}  // namespace
}  // namespace kesh
