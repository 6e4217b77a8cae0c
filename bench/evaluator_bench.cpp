// 100000 evaluations of a 10-operator expression, integer and decimal, through
// the whole EvaluateExpression call. bench/evaluator_peers.py runs this beside
// bash's $(( )) and bc on the same expressions.
#include <string>

#include <benchmark/benchmark.h>

#include "expand/evaluator.h"

namespace {

// Keep in step with bench/evaluator_peers.py.
constexpr const char* kIntegerExpression = "12345+678*9-4321*3+88%7-999+4567*2-31";
constexpr const char* kDecimalExpression = "12345.67+678.9*9.5-4321.25*3.75+88.5/7.25-999.125+4567.5*2.5-31.75";

void Evaluate(benchmark::State& state, const char* expression) {
  std::string result;
  for (auto _ : state) {
    if (kesh::EvaluateExpression(expression, result) != 0) state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(result.data());
  }
  state.SetLabel(result);
}

void BM_IntegerExpression(benchmark::State& state) { Evaluate(state, kIntegerExpression); }
void BM_DecimalExpression(benchmark::State& state) { Evaluate(state, kDecimalExpression); }

}  // namespace

BENCHMARK(BM_IntegerExpression)->Iterations(100000);
BENCHMARK(BM_DecimalExpression)->Iterations(100000);
BENCHMARK_MAIN();
