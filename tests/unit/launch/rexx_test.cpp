// In-memory REXX programs (the @rexx function): a returned value, an
// expression's value, none, and a failing program.
#include <gtest/gtest.h>

#include "core/launch.h"

namespace kesh {
namespace {

TEST(RexxText, ValuesOfProgramsAndExpressions) {
  if (LoadRexx(false) != 0) GTEST_SKIP() << "no REXX interpreter";
  struct Case {
    const char* text;
    int result;
    const char* value;
  } cases[] = {
      {"=2 + 3 * 4", 0, "14"}, {"  =left('abcdef', 3)", 0, "abc"}, {"x = 5; return x * x", 0, "25"},
      {"nop", 0, ""},   // returns nothing: empty
      {"=1 +", 2, ""},  // syntax error: the call fails
  };
  for (const Case& c : cases) {
    std::string value = "stale";
    EXPECT_EQ(RunRexxText(c.text, value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
}  // namespace kesh
