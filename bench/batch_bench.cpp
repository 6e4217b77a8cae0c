// The batch engines on their own: conditions, the wildcard matcher, the IFF
// tracker and the compressed-file decoder.
#include <benchmark/benchmark.h>

#include <string>

#include "batch/batch.h"
#include "filecmds/files.h"

namespace {

void BM_TextCondition(benchmark::State& state) {
  for (auto _ : state) {
    // Mode 1 erases the condition's words from the string, leaving "echo yes" here, so each round
    // needs a fresh copy. Both terms hold (abc equals ABC without regard to case), giving 1.
    std::string text = "abc == ABC .and. NOT x == y echo yes";
    benchmark::DoNotOptimize(kesh::EvaluateCondition(text, 1));
  }
}
BENCHMARK(BM_TextCondition);

void BM_NumericCondition(benchmark::State& state) {
  for (auto _ : state) {
    // Both sides are plain integers, so Order compares their values: 99999 is less and the result
    // is 1, where a text comparison would put "9" after "1".
    std::string text = "99999 lt 100000";
    benchmark::DoNotOptimize(kesh::EvaluateCondition(text, 0));
  }
}
BENCHMARK(BM_NumericCondition);

void BM_WildcardMatch(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(kesh::WildcardMatch("*repo*[0-9].t?t", "my-repository-report7.txt", true));
    benchmark::DoNotOptimize(kesh::WildcardMatch("*.c", "a-very-long-name-that-does-not-match.h", true));
  }
}
BENCHMARK(BM_WildcardMatch);

void BM_TrackIffBlock(benchmark::State& state) {
  for (auto _ : state) {
    // Starting from zero keeps the 4-bit IFF depth from building up over rounds; Increase does not
    // return once it stands at 15.
    kesh::Batch().flowState = 0;
    kesh::flow::Increase(kesh::flow::kIffDepth);
    kesh::flow::SetIffSkip(1);
    for (const char* word : {"echo", "IFF", "echo", "ENDIFF", "ELSE", "echo", "ENDIFF"}) {
      std::string command = word;
      benchmark::DoNotOptimize(kesh::TrackIff(word, command));
    }
  }
  kesh::Batch() = kesh::BatchState{};
}
BENCHMARK(BM_TrackIffBlock);

void BM_ExpandCompressed(benchmark::State& state) {
  std::string packed = {'\xEB', '\xBE', '\x00', '\x10'};  // 4096 characters
  // The 14- and 16-byte code tables complete the 34-byte header.
  packed += std::string(14, 'e') + std::string(16, 'x');
  // Nibbles 2 and 3 select first[0] and first[1], so 2048 bytes give exactly the 4096 characters
  // declared.
  packed += std::string(2048, '\x23');  // two first-table codes per byte
  for (auto _ : state) benchmark::DoNotOptimize(kesh::ExpandCompressedBatch(packed));
}
BENCHMARK(BM_ExpandCompressed);

}  // namespace

BENCHMARK_MAIN();
