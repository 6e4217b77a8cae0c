// SortEntries over 100000 directory entries in the order a hashed directory
// gives them: the default order (names), names reversed, and by date (the
// general comparison), with the names alike in their first bytes as a
// camera's or a build's files are.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "filecmds/directory_reader.h"

namespace {

std::vector<kesh::DirEntry> Entries() {
  std::vector<kesh::DirEntry> entries;
  constexpr std::uint64_t kCount = 100000;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    const std::uint64_t n = i * 40503 % kCount;  // a fixed shuffle
    kesh::DirEntry e;
    e.name = "file" + std::to_string(1000000 + n).substr(1) + ".dat";
    e.size = n % 7;
    e.date = static_cast<std::uint16_t>(n % 4000);
    e.time = static_cast<std::uint16_t>(n * 31 % 40000);
    entries.push_back(std::move(e));
  }
  return entries;
}

void Sort(benchmark::State& state, std::string_view keys) {
  const std::vector<kesh::DirEntry> input = Entries();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<kesh::DirEntry> entries = input;
    state.ResumeTiming();
    kesh::SortEntries(entries, keys, true);
    benchmark::DoNotOptimize(entries.data());
  }
}

void ByName(benchmark::State& state) { Sort(state, ""); }
void ByNameReversed(benchmark::State& state) { Sort(state, "-n"); }
void ByDate(benchmark::State& state) { Sort(state, "d"); }

}  // namespace

BENCHMARK(ByName)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ByNameReversed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ByDate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
