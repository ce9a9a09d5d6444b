// Where the time of a command-line workbook comparison goes, phase by phase,
// on the whole-run pair and the export-shaped pair with two threads (RUVEX_BENCH_THREADS sets another
// count, say 8, to find the stretches where one thread works alone): preparing (reading both books and
// pairing their sheets), comparing, painting the A and B copies, writing the
// report, finishing the session record and writing the result text, as the
// command line does them. The phases of the run are split at the lines of its log.
// Counters: wall milliseconds of each phase in the last iteration, and the
// process CPU milliseconds (all threads) of the larger ones. "finish_ms" is
// the step between the comparison's result line and painting, "beside_ms" the
// text and the record's head made while the copies are painted, "record_ms"
// what is left of the record and the text after painting, "text_ms" writing
// the text out, "free_ms" the release of the books and the result. "*_faults"
// count the minor page faults of the first iteration, which a one-shot run
// pays: fresh memory touched (one fault per page, 4 KB or 2 MB).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <tbb/global_control.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "BookRunPair.h"
#include "ExportPair.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "ruvex/CliApp.h"
#include "ruvex/WorkbookRunEnd.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ruvex::UseCase::BookComparisonRunner;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// User and system time of every thread of the process so far.
double ProcessCpuMilliseconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double ProcessMinorFaults() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

struct Moment {
  Clock::time_point Wall;
  double Cpu = 0;
  double Faults = 0;
  static Moment Now() { return {Clock::now(), ProcessCpuMilliseconds(), ProcessMinorFaults()}; }
  bool Set() const { return Wall != Clock::time_point{}; }
};

double WallBetween(const Moment& from, const Moment& to) { return MillisecondsBetween(from.Wall, to.Wall); }
double CpuBetween(const Moment& from, const Moment& to) { return to.Cpu - from.Cpu; }
double FaultsBetween(const Moment& from, const Moment& to) { return to.Faults - from.Faults; }

// The threads the run may use: RUVEX_BENCH_THREADS when set to a count, else 2.
int BenchThreads() {
  const char* set = ::getenv("RUVEX_BENCH_THREADS");
  const int count = set ? std::atoi(set) : 0;
  return count > 0 ? count : 2;
}

// The moments at which the run's log passes the phase boundaries.
struct PhaseMarks {
  Moment Compared, Painting, FirstCopy, LastCopy, Reporting, Report;
};

Ruvex::UseCase::LogSink MarkingLog(PhaseMarks& marks, const std::string& outputDir) {
  const std::string painting = Ruvex::Localization::Loc::Get("Log.Painting");
  const std::string reporting = Ruvex::Localization::Loc::Get("Log.Reporting");
  const std::string result = Ruvex::Localization::Loc::Get("Line.BookResult") + ": ";
  return [&marks, painting, reporting, result, prefix = "  " + outputDir](const Ruvex::UseCase::LogEntry& entry) {
    const auto now = Moment::Now();
    if (entry.Text.rfind(result, 0) == 0) marks.Compared = now;
    if (entry.Text == painting) marks.Painting = now;
    if (entry.Text == reporting) marks.Reporting = now;
    if (entry.Text.rfind(prefix, 0) != 0) return;
    if (marks.Reporting.Set()) {
      marks.Report = now;
    } else {
      if (!marks.FirstCopy.Set()) marks.FirstCopy = now;
      marks.LastCopy = now;
    }
  };
}

void RunPhases(benchmark::State& state, const std::pair<std::string, std::string>& pair) {
  const auto& [a, b] = pair;
  std::string workRoot = (fs::temp_directory_path() / "ruvex-book-phases-XXXXXX").string();
  if (!::mkdtemp(workRoot.data())) throw std::runtime_error("mkdtemp failed");
  const fs::path outputDir = fs::path(workRoot) / "20260101-000000-000-b4kz";
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, BenchThreads());
  const Ruvex::UseCase::SessionRepository repository(workRoot);
  const Ruvex::Core::Comparison::ComparisonOptions options;
  bool first = true;
  for (auto _ : state) {
    fs::remove_all(outputDir);
    PhaseMarks marks;
    const auto start = Moment::Now();
    std::optional<Ruvex::UseCase::BookComparisonContext> ctx = BookComparisonRunner::Prepare(a, b, options);
    const auto prepared = Moment::Now();
    Ruvex::Cli::WorkbookRunEnd end(
        {.Id = "b4kz", .RecordDir = outputDir.string(), .Options = options, .PathA = a, .PathB = b});
    Moment besideStart, besideEnd;
    BookComparisonRunner::ExecuteSettings settings;
    settings.ResetPaintedViews = true;
    settings.Log = MarkingLog(marks, outputDir.string());
    settings.BesidePainting = [&](const Ruvex::Core::Comparison::BookComparison::Ptr& comparison) {
      besideStart = Moment::Now();
      end.Beside(comparison);
      besideEnd = Moment::Now();
    };
    std::optional<Ruvex::UseCase::BookComparisonResult> result = BookComparisonRunner::Execute(
        *ctx, ctx->AutoPairing, outputDir.string(), Ruvex::Excel::PaintColors::Default(), settings);
    const auto executed = Moment::Now();
    const auto text = end.Finish(repository, *result);
    const auto recorded = Moment::Now();
    std::ostringstream out;
    out << Ruvex::UseCase::TwoWayCliText::RenderPaths(a, b) << '\n' << text;
    Ruvex::Cli::CliApp::WriteOutputsSection(out, "b4kz", result->OutputPaths, result->ReportPath, std::nullopt,
                                            std::nullopt);
    const auto rendered = Moment::Now();
    benchmark::DoNotOptimize(out.str().size());
    result.reset();
    ctx.reset();
    const auto freed = Moment::Now();

    state.counters["prepare_ms"] = WallBetween(start, prepared);
    state.counters["prepare_cpu_ms"] = CpuBetween(start, prepared);
    state.counters["compare_ms"] = WallBetween(prepared, marks.Compared);
    state.counters["compare_cpu_ms"] = CpuBetween(prepared, marks.Compared);
    state.counters["finish_ms"] = WallBetween(marks.Compared, marks.Painting);
    state.counters["paintA_ms"] = WallBetween(marks.Painting, marks.FirstCopy);
    state.counters["paintB_ms"] = WallBetween(marks.FirstCopy, marks.LastCopy);
    state.counters["paint_ms"] = WallBetween(marks.Painting, marks.LastCopy);
    state.counters["paint_cpu_ms"] = CpuBetween(marks.Painting, marks.LastCopy);
    state.counters["report_ms"] = WallBetween(marks.Reporting, marks.Report);
    state.counters["beside_ms"] = WallBetween(besideStart, besideEnd);
    state.counters["record_ms"] = WallBetween(executed, recorded);
    state.counters["text_ms"] = WallBetween(recorded, rendered);
    state.counters["free_ms"] = WallBetween(rendered, freed);
    state.counters["total_ms"] = WallBetween(start, freed);
    state.counters["total_cpu_ms"] = CpuBetween(start, freed);
    if (first) {
      state.counters["prepare_faults"] = FaultsBetween(start, prepared);
      state.counters["compare_faults"] = FaultsBetween(prepared, marks.Compared);
      state.counters["paint_faults"] = FaultsBetween(marks.Compared, marks.LastCopy);
      state.counters["report_faults"] = FaultsBetween(marks.LastCopy, marks.Report);
      state.counters["rest_faults"] = FaultsBetween(marks.Report, freed);
      first = false;
    }
  }
  fs::remove_all(workRoot);
}

void BM_BookRunPhases(benchmark::State& state) { RunPhases(state, BookRunPair::Make()); }
void BM_ExportRunPhases(benchmark::State& state) { RunPhases(state, ExportPair::Make()); }

// One book read alone, for comparing with the preparation of both.
void BM_ReadOneBook(benchmark::State& state) {
  const auto [a, b] = BookRunPair::Make();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  const Ruvex::Core::Comparison::ComparisonOptions options;
  for (auto _ : state) benchmark::DoNotOptimize(BookComparisonRunner::Read(a, options, std::nullopt, true));
}

// The same for a book of the export-shaped pair: a text of its own in nine
// cells of twenty, full-precision numbers in three.
void BM_ReadOneExportBook(benchmark::State& state) {
  const auto [a, b] = ExportPair::Make();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  const Ruvex::Core::Comparison::ComparisonOptions options;
  for (auto _ : state) benchmark::DoNotOptimize(BookComparisonRunner::Read(a, options, std::nullopt, true));
}

BENCHMARK(BM_BookRunPhases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ExportRunPhases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ReadOneBook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ReadOneExportBook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
