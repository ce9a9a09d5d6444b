// The cost of carrying a run's values into a parallel loop: a loop of 2^20
// indices whose body is one addition, each index run under the starter's
// values (`RunContext::Wrap`, as the band fill and the key indexes do), at 1,
// 2 and 8 threads, against the same loop bare.

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <cstdint>

#include "Ruvex.Core/Common/RunContext.h"

using namespace Ruvex::Core::Common;

namespace {

constexpr int Indices = 1 << 20;
inline const RunSlot<int> kValue;

void Loop(benchmark::State& state) {
  const bool wrapped = state.range(0) != 0;
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(1)));
  auto bound = kValue.Set(1);
  std::atomic<std::int64_t> total{0};
  for (auto _ : state) {
    const auto body = [&](int i) {
      if (i % 65536 == 0) total += kValue.Get() != nullptr;
    };
    if (wrapped)
      tbb::parallel_for(0, Indices, RunContext::Wrap(body));
    else
      tbb::parallel_for(0, Indices, body);
  }
  benchmark::DoNotOptimize(total.load());
  state.SetItemsProcessed(state.iterations() * Indices);
}

}  // namespace

BENCHMARK(Loop)->ArgNames({"wrapped", "threads"})->ArgsProduct({{0, 1}, {1, 2, 8}})->Unit(benchmark::kMillisecond);
