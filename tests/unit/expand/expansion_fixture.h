// Runs expansion on a text with the options, environment and batch state a
// test sets, and puts all of them back afterwards.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/batch.h"
#include "config/options.h"
#include "core/messages.h"
#include "core/shell.h"
#include "expand/expand.h"
#include "lists/lists.h"

namespace kesh::testing {

struct Expansion {
  int result;
  std::string text;
  std::string errors;  // what went to standard error
};

// The message ReportError writes for number and text.
inline std::string MessageOf(int number, const char* text = nullptr) {
  ::testing::internal::CaptureStderr();
  ReportError(number, text);
  return ::testing::internal::GetCapturedStderr();
}

class ExpansionTest : public ::testing::Test {
 protected:
  void SetUp() override { savedOptions_ = Options(); }
  void TearDown() override {
    for (const std::string& name : variables_) SetEnvVar(name, "");
    Options() = savedOptions_;
    if (inBatch_) {
      CurrentFrame() = BatchFrame{};
      Batch().level = -1;
    }
  }

  void Set(const std::string& name, const std::string& value) {
    ASSERT_EQ(SetEnvVar(name, value), 0) << name;
    variables_.push_back(name);
  }
  // Pretends a batch file runs with these arguments (argument 0 its name).
  void RunningBatch(std::vector<std::string> args, int shift = 0) {
    Batch().level = 0;
    CurrentFrame().args = std::move(args);
    CurrentFrame().shift = shift;
    inBatch_ = true;
  }

  static Expansion Variables(std::string text, int nested = 0, std::size_t limit = kLineBufferMax) {
    ::testing::internal::CaptureStderr();
    const int r = ExpandVariables(text, nested, limit);
    return {r, text, ::testing::internal::GetCapturedStderr()};
  }
  static Expansion Aliases(std::string text, std::size_t limit = kLineBufferMax) {
    ::testing::internal::CaptureStderr();
    const int r = ExpandAliases(text, limit);
    return {r, text, ::testing::internal::GetCapturedStderr()};
  }

 private:
  SessionOptions savedOptions_;
  std::vector<std::string> variables_;
  bool inBatch_ = false;
};

}  // namespace kesh::testing
