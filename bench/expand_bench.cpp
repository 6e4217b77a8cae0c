// Expansion of one command line with 20 variable references against an
// environment of 500 variables. bench/expand_vs_bash.py runs this beside bash
// expanding the same references.
#include <string>

#include <benchmark/benchmark.h>

#include "core/shell.h"
#include "expand/expand.h"
#include "lists/lists.h"

namespace {

constexpr int kVariables = 500;
constexpr int kReferences = 20;

std::string VariableName(int i) {
  std::string digits = std::to_string(i);
  return "BENCHVAR" + std::string(3 - digits.size(), '0') + digits;
}

// The referenced variables are spread over the whole list.
const std::string& BenchLine() {
  static const std::string line = [] {
    for (int i = 0; i < kVariables; ++i) kesh::SetEnvVar(VariableName(i), "value of variable " + std::to_string(i));
    std::string text = "echo";
    for (int r = 0; r < kReferences; ++r) text += " %" + VariableName(r * (kVariables / kReferences) + 7) + "%";
    return text;
  }();
  return line;
}

void BM_Expand20Of500(benchmark::State& state) {
  const std::string& line = BenchLine();
  for (auto _ : state) {
    std::string text = line;
    benchmark::DoNotOptimize(kesh::ExpandVariables(text, 0, kesh::kLineBufferMax));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_Expand20Of500);

// A loop body that changes a variable and then uses two: every line meets a
// changed environment.
void BM_ExpandAfterChange(benchmark::State& state) {
  BenchLine();
  int counter = 0;
  for (auto _ : state) {
    kesh::SetEnvVar("BENCHCOUNTER", std::to_string(++counter % 1000));
    std::string text = "set x=%BENCHCOUNTER% %BENCHVAR250%";
    benchmark::DoNotOptimize(kesh::ExpandVariables(text, 0, kesh::kLineBufferMax));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_ExpandAfterChange);

}  // namespace

BENCHMARK_MAIN();
