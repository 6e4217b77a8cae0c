// @line and @lines in any order over a file the shell keeps a line index
// for: every answer is the one a reading from the start gives.
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "expand/functions.h"
#include "os/os_fixture.h"

namespace kesh {
namespace {

class LineIndexTest : public os::DriveFixture {};

TEST_F(LineIndexTest, RandomOrderAnswersAsFromTheStart) {
  // Lines of every length up to past the 511-character cut, and line ends of each kind.
  std::mt19937 random(22);
  std::vector<std::string> expected;
  std::string data;
  const char* ends[] = {"\n", "\r\n", "\r"};
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = random() % 40 == 0 ? 511 + random() % 600 : random() % 30;
    std::string line = std::to_string(i) + std::string(length, 'x');
    data += line + ends[random() % 3];
    for (; line.size() > 511; line.erase(0, 511)) expected.push_back(line.substr(0, 511));
    expected.push_back(line);
  }
  Touch("lines.txt", data);
  // Only a file left alone for a second keeps its index from call to call.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const auto count = static_cast<int>(expected.size());
  int n = 0;
  for (int call = 0; call < 400; ++call) {
    // Runs of the next line, as a loop asks, between jumps and calls past the end.
    if (call % 50 == 0)
      n = count + static_cast<int>(random() % 3);
    else if (random() % 2 == 0 || n >= count)
      n = static_cast<int>(random() % count);
    else
      ++n;
    std::string result;
    ASSERT_EQ(CallVariableFunction("line", "lines.txt," + std::to_string(n), result), 0);
    ASSERT_EQ(result, n < count ? expected[n] : "**EOF**") << "line " << n << " at call " << call;
    if (call % 37 == 0) {
      ASSERT_EQ(CallVariableFunction("lines", "lines.txt", result), 0);
      ASSERT_EQ(result, std::to_string(count - 1));
    }
  }
}

}  // namespace
}  // namespace kesh
