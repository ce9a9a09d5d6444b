// `ruvex A.xlsx B.xlsx` end to end, as a user runs it, on the whole-run pair
// (100,000 x 20, 1% edits) and on the export-shaped pair of the same size
// (ExportPair), measured from outside (see TimedProgram): wall, user and
// system seconds and peak resident memory of the run.
// RUVEX_BENCH_PROGRAM runs another build of the program instead.
// RUVEX_BENCH_PAIRS adds pairs of other sizes, "ROWSxCOLUMNS" separated by
// commas (say "1000000x20,2000x1000"), "export:ROWSxCOLUMNS" for export-shaped
// ones; they are left out by default, since the largest take minutes and gigabytes.
// RUVEX_BENCH_MEMORY_LIMIT_MB runs the program in a memory cgroup of that
// limit (as root; skipped where no such group can be made), as a container
// would. BM_CliFolderRun: `ruvex A/ B/` on a folder pair of 2,000 small workbooks.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BookRunPair.h"
#include "ExportPair.h"
#include "SmallBookFolders.h"
#include "support/MemoryCgroup.h"
#include "support/TimedProgram.h"

namespace {

namespace fs = std::filesystem;

void RunPair(benchmark::State& state, const std::pair<std::string, std::string>& pair) {
  const auto& [a, b] = pair;
  const TimedProgram::TemporaryHome home("ruvex-cli-run");
  const char* chosen = ::getenv("RUVEX_BENCH_PROGRAM");
  TimedProgram::Request request{.Program = chosen ? chosen : RUVEX_CLI_PATH, .Arguments = {a, b}, .Home = home.Path};
  std::optional<TimedProgram::MemoryCgroup> group;
  if (const char* limit = ::getenv("RUVEX_BENCH_MEMORY_LIMIT_MB")) {
    group.emplace("ruvex-cli-run", std::stoull(limit) << 20);
    if (!group->Failure().empty()) {
      state.SkipWithError(("no memory cgroup: " + group->Failure()).c_str());
      return;
    }
    request.Cgroup = group->Folder();
    state.counters["limit_MiB"] = static_cast<double>(std::stoull(limit));
  }
  for (auto _ : state) {
    fs::remove_all(home.Path / "data");
    const auto figures = TimedProgram::Run(request);
    if (figures.ExitCode != 0) {
      state.SkipWithError(("ruvex exited with " + std::to_string(figures.ExitCode) +
                           (group && group->OomKilled() ? ", killed for want of memory" : ""))
                              .c_str());
      break;
    }
    state.SetIterationTime(figures.WallSeconds);
    state.counters["wall_s"] = figures.WallSeconds;
    state.counters["user_s"] = figures.UserSeconds;
    state.counters["sys_s"] = figures.SystemSeconds;
    state.counters["peak_MiB"] = figures.PeakMiB;
    if (group) state.counters["cgroup_peak_MiB"] = group->PeakMiB();
  }
}

void BM_CliWorkbookRun(benchmark::State& state) { RunPair(state, BookRunPair::Make()); }

BENCHMARK(BM_CliWorkbookRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_CliExportRun(benchmark::State& state) { RunPair(state, ExportPair::Make()); }

BENCHMARK(BM_CliExportRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_CliFolderRun(benchmark::State& state) {
  const auto root = SmallBookFolders::FolderPairs(static_cast<int>(state.range(0)));
  RunPair(state, {(root / "A").string(), (root / "B").string()});
}

BENCHMARK(BM_CliFolderRun)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_CliWorkbookRunSized(benchmark::State& state) {
  RunPair(state, BookRunPair::Make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

void BM_CliExportRunSized(benchmark::State& state) {
  RunPair(state, ExportPair::Make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
}

// The sizes RUVEX_BENCH_PAIRS names; a malformed entry is skipped.
const bool sizedPairs = [] {
  const char* listed = ::getenv("RUVEX_BENCH_PAIRS");
  if (!listed) return false;
  std::vector<std::vector<std::int64_t>> sizes, exportSizes;
  const std::string list = listed;
  const std::string exportPrefix = "export:";
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t end = std::min(list.find(',', at), list.size());
    std::string entry = list.substr(at, end - at);
    const bool exported = entry.rfind(exportPrefix, 0) == 0;
    if (exported) entry.erase(0, exportPrefix.size());
    int rows = 0, columns = 0;
    char x = 0;
    if (std::sscanf(entry.c_str(), "%d%c%d", &rows, &x, &columns) == 3 && x == 'x' && rows > 0 && columns > 0 &&
        rows <= 1048576 && columns <= 16384)
      (exported ? exportSizes : sizes).push_back({rows, columns});
    at = end + 1;
  }
  auto add = [](const char* name, void (*run)(benchmark::State&), const auto& listedSizes) {
    if (listedSizes.empty()) return;
    auto* bench = benchmark::RegisterBenchmark(name, run);
    bench->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->ArgNames({"rows", "columns"});
    for (const auto& size : listedSizes) bench->Args(size);
  };
  add("BM_CliWorkbookRunSized", BM_CliWorkbookRunSized, sizes);
  add("BM_CliExportRunSized", BM_CliExportRunSized, exportSizes);
  return !sizes.empty() || !exportSizes.empty();
}();

}  // namespace
