// Keeps a test's changes to the shell's options and process facts from
// reaching the tests that run after it in the same process.
#pragma once
#include <gtest/gtest.h>

#include "config/options.h"
#include "core/shell.h"

namespace kesh {

class RestoresOptions : public ::testing::Test {
 protected:
  void TearDown() override {
    Options() = savedOptions_;
    TheShell().process = savedProcess_;
  }

 private:
  SessionOptions savedOptions_ = Options();
  os::ProcessInfo savedProcess_ = TheShell().process;
};

}  // namespace kesh
