// A batch frame over a file in a private temporary directory, for the tests of
// the batch engine.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "batch/batch.h"

namespace kesh::testing {

inline std::filesystem::path TempDir(const std::string& name) {
  const char* base = std::getenv("KESH_UNIT_TMP");
  std::filesystem::path dir =
      std::filesystem::path(base ? base : "/tmp") / ("batch-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a frame for the file at level 0 while it lives; ends it afterwards.
class FrameFixture {
 public:
  FrameFixture(const std::filesystem::path& file, bool inMemory) {
    Batch() = BatchState{};
    Batch().level = 0;
    BatchFrame& frame = CurrentFrame();
    frame = BatchFrame{};
    frame.name = file.string();
    frame.args = {"TEST"};
    if (inMemory) LoadBatchImage();
  }
  ~FrameFixture() {
    CloseBatchFile();
    CurrentFrame() = BatchFrame{};
    Batch() = BatchState{};
  }
  FrameFixture(const FrameFixture&) = delete;
  FrameFixture& operator=(const FrameFixture&) = delete;
};

}  // namespace kesh::testing
