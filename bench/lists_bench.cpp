// ListLookup and ListSet in an environment of 1000 variables, with an
// unordered_map of the same keys beside them for scale. The plain list walks
// every entry before the one it looks for, comparing each name only up to its
// first differing character; the indexed list (as the shell's environment is)
// finds the entry through its name index. Nothing is allocated or copied.
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "lists/lists.h"

namespace {

constexpr int kVariables = 1000;

std::string Name(int i) { return "VARIABLE_" + std::to_string(i); }

struct Environment {
  std::vector<char> storage = std::vector<char>(kesh::os::kSegmentMapSize, '\0');
  std::uint32_t size = 2048;
  kesh::ListIndex index;
  kesh::StringList list{std::span<char>(storage), &size, kesh::ListKind::Environment, nullptr};
  explicit Environment(bool indexed) {
    if (indexed) list.index = &index;
    for (int i = 0; i < kVariables; ++i) kesh::ListSet(list, Name(i) + "=value of " + std::to_string(i));
  }
};

Environment& TheList() {
  static Environment env(false);
  return env;
}

Environment& TheIndexedList() {
  static Environment env(true);
  return env;
}

std::unordered_map<std::string, std::string>& TheMap() {
  static std::unordered_map<std::string, std::string> map = [] {
    std::unordered_map<std::string, std::string> m;
    for (int i = 0; i < kVariables; ++i) m[Name(i)] = "value of " + std::to_string(i);
    return m;
  }();
  return map;
}

// Positions along the list: first, middle, last, missing.
const int kProbes[] = {0, kVariables / 2, kVariables - 1, kVariables + 7};

void BM_ListLookup(benchmark::State& state) {
  const std::string name = Name(kProbes[state.range(0)]);
  const kesh::StringList& list = TheList().list;
  for (auto _ : state) benchmark::DoNotOptimize(kesh::ListLookup(list, name));
}
BENCHMARK(BM_ListLookup)->DenseRange(0, 3);

void BM_IndexedListLookup(benchmark::State& state) {
  const std::string name = Name(kProbes[state.range(0)]);
  const kesh::StringList& list = TheIndexedList().list;
  for (auto _ : state) benchmark::DoNotOptimize(kesh::ListLookup(list, name));
}
BENCHMARK(BM_IndexedListLookup)->DenseRange(0, 3);

void BM_UnorderedMapFind(benchmark::State& state) {
  const std::string name = Name(kProbes[state.range(0)]);
  auto& map = TheMap();
  for (auto _ : state) benchmark::DoNotOptimize(map.find(name));
}
BENCHMARK(BM_UnorderedMapFind)->DenseRange(0, 3);

// Replaces a value with one of the same length: the walk plus a copy in place.
void BM_ListSetReplace(benchmark::State& state) {
  std::string text = Name(kProbes[state.range(0)]) + "=value of xxx";
  kesh::StringList& list = TheList().list;
  for (auto _ : state) benchmark::DoNotOptimize(kesh::ListSet(list, text));
}
BENCHMARK(BM_ListSetReplace)->DenseRange(0, 2);

// A value that changes length moves the entries after it (and their index
// positions); the two texts alternate so the list stays the same size.
void BM_IndexedListSetResize(benchmark::State& state) {
  const std::string name = Name(kProbes[state.range(0)]);
  std::string texts[2] = {name + "=short", name + "=a longer value"};
  kesh::StringList& list = TheIndexedList().list;
  int i = 0;
  for (auto _ : state) {
    std::string text = texts[i ^= 1];
    benchmark::DoNotOptimize(kesh::ListSet(list, text));
  }
}
BENCHMARK(BM_IndexedListSetResize)->DenseRange(0, 2);

void BM_UnorderedMapAssign(benchmark::State& state) {
  const std::string name = Name(kProbes[state.range(0)]);
  const std::string value = "value of xxx";
  auto& map = TheMap();
  for (auto _ : state) map[name] = value;
}
BENCHMARK(BM_UnorderedMapAssign)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
