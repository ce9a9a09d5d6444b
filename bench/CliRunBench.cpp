// `ruvex A.xlsx B.xlsx` end to end, as a user runs it, on the whole-run pair
// (100,000 x 20, 1% edits), measured from outside (see TimedProgram): wall,
// user and system seconds and peak resident memory of the run.
// RUVEX_BENCH_PROGRAM runs another build of the program instead.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "BookRunPair.h"
#include "support/TimedProgram.h"

namespace {

namespace fs = std::filesystem;

void BM_CliWorkbookRun(benchmark::State& state) {
  const auto [a, b] = BookRunPair::Make();
  const TimedProgram::TemporaryHome home("ruvex-cli-run");
  const char* chosen = ::getenv("RUVEX_BENCH_PROGRAM");
  const TimedProgram::Request request{
      .Program = chosen ? chosen : RUVEX_CLI_PATH, .Arguments = {a, b}, .Home = home.Path};
  for (auto _ : state) {
    fs::remove_all(home.Path / "data");
    const auto figures = TimedProgram::Run(request);
    if (figures.ExitCode != 0) {
      state.SkipWithError("ruvex did not exit with 0");
      break;
    }
    state.SetIterationTime(figures.WallSeconds);
    state.counters["wall_s"] = figures.WallSeconds;
    state.counters["user_s"] = figures.UserSeconds;
    state.counters["sys_s"] = figures.SystemSeconds;
    state.counters["peak_MiB"] = figures.PeakMiB;
  }
}

BENCHMARK(BM_CliWorkbookRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
