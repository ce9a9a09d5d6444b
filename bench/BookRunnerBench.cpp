// A whole two-way book run on two threads: read both workbooks, compare,
// paint both copies and write the report, on a 100,000 x 20 pair with 1% of
// cells changed, rows inserted and deleted and a block of rows moved. The
// workbooks are written here with the project's zip writer.
// Counters: the peak resident memory of one run in a fresh process (forked).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tbb/global_control.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "BookRunPair.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"

namespace {

namespace fs = std::filesystem;

void RunOnce(const std::string& a, const std::string& b, const fs::path& outputDir) {
  const Ruvex::Core::Comparison::ComparisonOptions options;
  const auto ctx = Ruvex::UseCase::BookComparisonRunner::Prepare(a, b, options);
  Ruvex::UseCase::BookComparisonRunner::ExecuteSettings settings;
  settings.ResetPaintedViews = true;
  Ruvex::UseCase::BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir.string(),
                                                Ruvex::Excel::PaintColors::Default(), settings);
}

double PeakMemoryOfOneRun(const std::string& a, const std::string& b, const fs::path& outputDir) {
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
      RunOnce(a, b, outputDir);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss / 1024.0 : -1;
}

void BM_WholeBookRun(benchmark::State& state) {
  const auto [a, b] = BookRunPair::Make();
  // The runner takes only result-folder names (<time>-<comparison ID>).
  std::string parent = (fs::temp_directory_path() / "ruvex-book-run-out-XXXXXX").string();
  if (!::mkdtemp(parent.data())) throw std::runtime_error("mkdtemp failed");
  const fs::path outputDir = fs::path(parent) / "20260101-000000-000-b4kz";
  const double peak = PeakMemoryOfOneRun(a, b, outputDir);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  for (auto _ : state) {
    // Clearing the last run's outputs is not part of the run.
    state.PauseTiming();
    fs::remove_all(outputDir);
    state.ResumeTiming();
    RunOnce(a, b, outputDir);
  }
  fs::remove_all(parent);
  state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_WholeBookRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
