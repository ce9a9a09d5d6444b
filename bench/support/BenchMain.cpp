// Benchmarks start as the programs do, on a huge-page heap, so that their
// figures are the ones a user sees.

#include <benchmark/benchmark.h>

#include "Ruvex.Core/Common/Platform/HugePageHeap.h"

int main(int argc, char** argv) {
  Ruvex::Core::Common::Platform::HugePageHeap::Start(argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
