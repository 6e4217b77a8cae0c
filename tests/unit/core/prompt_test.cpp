// The prompt's "$" codes.
#include <gtest/gtest.h>

#include <cctype>

#include "core/shell.h"
#include "core/startup.h"
#include "os/paths.h"

namespace kesh {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(Prompt, CharacterCodes) {
  EXPECT_EQ(PromptText("$$$a$B$c$F$g$L$q$s$e$h$_"), "$&|()><= \x1b\b \b\n");
  EXPECT_EQ(PromptText("end$"), "end$");  // a "$" at the very end is written as is
  EXPECT_EQ(PromptText("$w$1x"), "x");    // unknown codes write nothing
}

TEST(Prompt, DriveAndDirectoryCodes) {
  const char drive = os::CurrentDrive();
  const std::string where = std::string{drive, ':'} + os::CurrentDirectory(drive);
  EXPECT_EQ(PromptText("[$p]"), "[" + Lower(where) + "]");
  EXPECT_EQ(PromptText("$P"), where);
  EXPECT_EQ(PromptText("$n"), std::string(1, drive));
  EXPECT_EQ(PromptText("$x"), where);
  EXPECT_EQ(PromptText(std::string("$x") + drive + ":>"), where + ">");  // the letter and ":" are consumed
}

TEST(Prompt, ShellStateCodes) {
  Shell& sh = TheShell();
  sh.errorLevel = 42;
  sh.osVersionText = "3.0";
  EXPECT_EQ(PromptText("$r $v $z"), "42 3.0 0");
  sh.errorLevel = 0;
}

}  // namespace
}  // namespace kesh
