// Bytes per cell of the read model and of the comparison's working set, on the
// whole-run pair (BookRunPair) and the export-shaped pair (ExportPair), so that
// a change to what a cell, its text or its line costs can be judged by it.
// The pair is run as the command line runs it (read, compare, paint beside
// the text and record, report), and the heap is counted by this program's
// operator new: every block the libraries take, as malloc sizes it (usable
// size and its header word), room reserved but not yet touched included.
// Counters, in bytes per cell of the two sheets:
// - model_B: what both books hold once read; of it cells_B the cell objects
//   (their lists' room), texts_B what the cells keep apart from themselves;
// - read_peak_B, compare_peak_B, paint_peak_B: the most the heap held while
//   reading, comparing (and planning the paint), and painting and writing the
//   report; work_B: compare_peak_B less model_B, the comparison's own;
// and read_s, compare_s, paint_s: the wall seconds of the three.
// RUVEX_BENCH_ROWS (default 100000) sets the rows of both pairs,
// RUVEX_BENCH_THREADS (default 2) the threads.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <tbb/global_control.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "BookRunPair.h"
#include "ExportPair.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "ruvex/WorkbookRunEnd.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

void Count(void* data) noexcept {
  if (!data) return;
  const auto bytes = static_cast<std::int64_t>(::malloc_usable_size(data) + sizeof(std::size_t));
  const std::int64_t now = live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t high = peak.load(std::memory_order_relaxed);
  while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
  }
}

void* Allocate(std::size_t bytes, std::size_t alignment) {
  if (bytes == 0) bytes = 1;
  void* data = nullptr;
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
    data = std::malloc(bytes);
  else if (::posix_memalign(&data, alignment, bytes) != 0)
    data = nullptr;
  if (!data) throw std::bad_alloc();
  Count(data);
  return data;
}

void Free(void* data) noexcept {
  if (!data) return;
  live.fetch_sub(static_cast<std::int64_t>(::malloc_usable_size(data) + sizeof(std::size_t)),
                 std::memory_order_relaxed);
  std::free(data);
}

// The most held from now on starts at what is held now.
std::int64_t RestartPeak() {
  const std::int64_t now = live.load();
  peak.store(now);
  return now;
}

int Rows() {
  const char* set = ::getenv("RUVEX_BENCH_ROWS");
  const int rows = set ? std::atoi(set) : 0;
  return rows > 0 ? rows : 100000;
}

int Threads() {
  const char* set = ::getenv("RUVEX_BENCH_THREADS");
  const int count = set ? std::atoi(set) : 0;
  return count > 0 ? count : 2;
}

void Measure(benchmark::State& state, const std::pair<std::string, std::string>& pair) {
  using Ruvex::UseCase::BookComparisonRunner;
  const auto& [a, b] = pair;
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, Threads());
  std::string workRoot = (fs::temp_directory_path() / "ruvex-cell-bytes-XXXXXX").string();
  if (!::mkdtemp(workRoot.data())) throw std::runtime_error("mkdtemp failed");
  const fs::path outputDir = fs::path(workRoot) / "20260101-000000-000-c8bq";
  const Ruvex::UseCase::SessionRepository repository(workRoot);
  const Ruvex::Core::Comparison::ComparisonOptions options;
  const std::string painting = Ruvex::Localization::Loc::Get("Log.Painting");
  for (auto _ : state) {
    fs::remove_all(outputDir);
    const auto started = Clock::now();
    const std::int64_t before = RestartPeak();
    std::optional<Ruvex::UseCase::BookComparisonContext> ctx = BookComparisonRunner::Prepare(a, b, options);
    const std::int64_t readPeak = peak.load() - before, model = RestartPeak() - before;
    const auto read = Clock::now();
    auto compared = read;
    double cells = 0, cellObjects = 0, texts = 0;
    for (const auto* sheets : {&ctx->SheetsA, &ctx->SheetsB})
      for (const auto& sheet : *sheets) {
        cells += static_cast<double>(sheet->Cells().size());
        cellObjects += static_cast<double>(sheet->Cells().capacity() * sizeof(Ruvex::Core::Model::Cell));
        for (const auto& cell : sheet->Cells()) texts += static_cast<double>(cell.HeapBytes());
      }
    std::int64_t comparePeak = 0;
    Ruvex::Cli::WorkbookRunEnd end(
        {.Id = "c8bq", .RecordDir = outputDir.string(), .Options = options, .PathA = a, .PathB = b});
    BookComparisonRunner::ExecuteSettings settings;
    settings.ResetPaintedViews = true;
    settings.Log = [&](const Ruvex::UseCase::LogEntry& entry) {
      if (entry.Text == painting) comparePeak = peak.load() - before, RestartPeak(), compared = Clock::now();
    };
    settings.BesidePainting = [&](const Ruvex::Core::Comparison::BookComparison::Ptr& comparison) {
      end.Beside(comparison);
    };
    std::optional<Ruvex::UseCase::BookComparisonResult> result = BookComparisonRunner::Execute(
        *ctx, ctx->AutoPairing, outputDir.string(), Ruvex::Excel::PaintColors::Default(), settings);
    benchmark::DoNotOptimize(end.Finish(repository, *result).size());
    const std::int64_t paintPeak = peak.load() - before;
    const auto painted = Clock::now();
    result.reset();
    ctx.reset();
    state.counters["cells"] = cells;
    state.counters["model_B"] = static_cast<double>(model) / cells;
    state.counters["cells_B"] = cellObjects / cells;
    state.counters["texts_B"] = texts / cells;
    state.counters["read_peak_B"] = static_cast<double>(readPeak) / cells;
    state.counters["compare_peak_B"] = static_cast<double>(comparePeak) / cells;
    state.counters["work_B"] = static_cast<double>(comparePeak - model) / cells;
    state.counters["paint_peak_B"] = static_cast<double>(paintPeak) / cells;
    state.counters["read_s"] = Seconds(started, read);
    state.counters["compare_s"] = Seconds(read, compared);
    state.counters["paint_s"] = Seconds(compared, painted);
  }
  fs::remove_all(workRoot);
}

void BM_WholeRunPair(benchmark::State& state) { Measure(state, BookRunPair::Make(Rows())); }
void BM_ExportPair(benchmark::State& state) { Measure(state, ExportPair::Make(Rows())); }

BENCHMARK(BM_WholeRunPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

#include "Ruvex.Core/Common/Platform/NewDeleteOperators.h"
