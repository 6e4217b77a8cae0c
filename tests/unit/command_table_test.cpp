/*
 * Looks up every name in the command table, as written and in lower case, and expects its own
 * index back, so a duplicated name would fail too.
 */
#include <gtest/gtest.h>

#include "core/commands.h"

namespace kesh {

TEST(CommandTable, FindsEveryNameWithoutRegardToCase) {
  const auto table = Commands();
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    std::string lower = table[i].name;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindCommandByName(table[i].name), i);
    EXPECT_EQ(FindCommandByName(lower), i);
  }
  EXPECT_EQ(FindCommandByName("NOSUCH"), -1);
}

}  // namespace kesh
