// SetEnvVarAt writes a value over the old one in place while nothing moved:
// after every kind of change in between, the environment must hold exactly
// what SetEnvVar would have left.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "lists/lists.h"

namespace kesh {
namespace {

class EnvValueSlotTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"KT_I", "KT_A", "KT_B", "KT_C", "KT_D"}) SetEnvVar(name, "");
  }
  // The environment as SetEnvVar alone makes it, for the same steps.
  void Expect(const std::map<std::string, std::string>& model, const std::string& step) {
    for (const auto& [name, value] : model)
      EXPECT_EQ(FindEnvVar(name).value_or("(none)"), value.empty() ? "(none)" : value) << step << ": " << name;
    const std::string copy = ListCopy(EnvList());
    EXPECT_EQ(copy.substr(copy.size() - 2), std::string("\0\0", 2)) << step;  // one final empty entry
  }
};

TEST_F(EnvValueSlotTest, FollowsEveryChangeBetweenPasses) {
  struct Step {
    const char* other;  // a SET made between two passes, or nothing
    const char* value;  // the loop variable's next value
  };
  const Step steps[] = {
      {nullptr, "1"},       {nullptr, "2"},
      {"KT_A=before", "3"},                             // an entry added after it
      {"KT_I=77", "4"},     {nullptr, "5"},             // the variable itself grown
      {"KT_I=", "6"},       {"KT_B=xyz", "7"},          // removed, set again
      {"KT_B=", "8"},       {"KT_A=much longer", "9"},  // entries before it shrink, grow
      {nullptr, "10"},      {nullptr, "11"},
      {"KT_I=ab", "12"},  // same length, set by someone else
      {"KT_C=new", "13"},   {"KT_A=", "14"},
  };
  EnvValueSlot slot;
  std::map<std::string, std::string> model;
  for (const Step& step : steps) {
    if (step.other) {
      ASSERT_EQ(SetEnvVar(step.other), 0) << step.other;
      const std::string text = step.other;
      model[text.substr(0, text.find('='))] = text.substr(text.find('=') + 1);
    }
    ASSERT_EQ(SetEnvVarAt(slot, "KT_I", step.value), 0) << step.value;
    model["KT_I"] = step.value;
    Expect(model, step.value);
  }
  // Written behind the index's back and reported, as ENDLOCAL does: an entry
  // put in front moves the variable.
  const std::string moved = std::string("KT_D=in front\0", 14) + ListCopy(EnvList());
  ASSERT_LT(moved.size(), EnvList().Size());
  std::copy(moved.begin(), moved.end(), EnvList().Data());
  ListChanged(EnvList());
  ASSERT_EQ(SetEnvVarAt(slot, "KT_I", "15"), 0);
  model["KT_I"] = "15";
  model["KT_D"] = "in front";
  Expect(model, "after a direct write");
}

}  // namespace
}  // namespace kesh
