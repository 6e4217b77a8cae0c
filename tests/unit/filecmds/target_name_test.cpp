/*
 * Checks how a copy or rename target is formed: EditName applies a wildcard pattern to a source
 * name, and TargetName joins the result to the target's path.
 */
#include <gtest/gtest.h>

#include "filecmds/transfer.h"

namespace kesh {
namespace {

TEST(TargetNameTest, WildcardEditingOfTheSourceName) {
  struct Case {
    const char* source;
    const char* pattern;
    const char* want;
  };
  const Case cases[] = {
      {"x.txt", "*.bak", "x.bak"},
      {"x.txt", "*.*", "x.txt"},
      {"abc", "*.*", "abc"},               // a single trailing "." goes
      {"x.tar.gz", "*.bak", "x.tar.bak"},  // "*." takes the name up to its last dot
      {"letter.txt", "??.*", "le.txt"},
      {"letter.txt", "a*", "aetter.txt"},
      {"data.txt", "new.txt", "new.txt"},
      {"a.b", "*.", "a"},
      {"report.doc", "*_old.*", "report_old.doc"},
  };
  for (const Case& c : cases) EXPECT_EQ(EditName(c.source, c.pattern), c.want) << c.source << " " << c.pattern;
}

TEST(TargetNameTest, PathOfTheTargetNameOfTheSource) {
  EXPECT_EQ(TargetName("C:\\dst\\*.*", "C:\\src\\x.txt"), "C:\\dst\\x.txt");
  EXPECT_EQ(TargetName("C:\\dst\\*.bak", "C:\\src\\x.txt"), "C:\\dst\\x.bak");
  EXPECT_EQ(TargetName("C:\\dst\\", "C:\\src\\x.txt"), "C:\\dst\\x.txt");
  EXPECT_EQ(TargetName("C:\\dst\\all.txt", "C:\\src\\x.txt"), "C:\\dst\\all.txt");
}

}  // namespace
}  // namespace kesh
