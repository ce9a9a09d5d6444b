// `ruvex O A B` end to end, as a user runs it, measured from outside (see
// TimedProgram), with `ruvex O A` in the same run as the yardstick:
// - the workbook triple: an origin of 100,000 x 20 and two sides each with 1%
//   of the cells changed, rows inserted and deleted and a block moved; painted
//   copies and the report are written. Wall, user and system seconds and peak
//   resident memory.
// - a tree of 1,000 file triples (10 folders of 100 small books a side, A and
//   B each editing every book): resident memory at a quarter and at three
//   quarters of the run (rss25_MiB, rss75_MiB) shows whether memory grows with
//   the triples done.
// RUVEX_BENCH_PROGRAM runs another build of the program instead.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BenchBooks.h"
#include "BenchSheets.h"
#include "support/TimedProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr int kColumns = 20;

struct BookTriple {
  std::string O, A, B;
};

BookTriple MakeTriple() {
  const fs::path folder = fs::temp_directory_path() / "ruvex-three-way-run-bench-v1";
  const BookTriple triple{(folder / "o.xlsx").string(), (folder / "a.xlsx").string(), (folder / "b.xlsx").string()};
  if (fs::exists(triple.O) && fs::exists(triple.A) && fs::exists(triple.B)) return triple;
  fs::create_directories(folder);
  std::mt19937_64 random(42);
  std::vector<BenchSheets::Row> rows;
  rows.reserve(kRows);
  for (int r = 0; r < kRows; ++r) rows.push_back(BenchSheets::MakeRow(random, r, kColumns));
  BenchBooks::WriteBook(triple.O, rows);
  BenchBooks::WriteBook(triple.A, BenchSheets::Edit(random, rows, kColumns, BenchSheets::Edits{}, kRows));
  BenchBooks::WriteBook(triple.B, BenchSheets::Edit(random, rows, kColumns, BenchSheets::Edits{}, 2 * kRows));
  return triple;
}

// 10 folders of 100 books of 40 x 8 on each side; A and B edit a cell of every book.
fs::path MakeTree() {
  const fs::path root = fs::temp_directory_path() / "ruvex-three-way-tree-bench-v1";
  if (fs::exists(root / "done")) return root;
  fs::remove_all(root);
  std::mt19937_64 random(7);
  for (int d = 0; d < 10; ++d) {
    for (int f = 0; f < 100; ++f) {
      std::vector<BenchSheets::Row> rows;
      for (int r = 0; r < 40; ++r) rows.push_back(BenchSheets::MakeRow(random, r, 8));
      auto a = rows, b = rows;
      a[static_cast<std::size_t>(f % 40)][1] = "edited in A";
      b[static_cast<std::size_t>((f + 7) % 40)][2] = "edited in B";
      const std::string name = "dir" + std::to_string(d) + "/book" + std::to_string(f) + ".xlsx";
      for (const auto& [side, content] : {std::pair{"o", &rows}, std::pair{"a", &a}, std::pair{"b", &b}}) {
        fs::create_directories(root / side / ("dir" + std::to_string(d)));
        BenchBooks::WriteBook(root / side / name, *content);
      }
    }
  }
  std::ofstream(root / "done") << "1";
  return root;
}

const char* Program() {
  const char* chosen = ::getenv("RUVEX_BENCH_PROGRAM");
  return chosen ? chosen : RUVEX_CLI_PATH;
}

void Measure(benchmark::State& state, const std::vector<std::string>& arguments, const char* home) {
  const TimedProgram::TemporaryHome temporary(home);
  const TimedProgram::Request request{.Program = Program(), .Arguments = arguments, .Home = temporary.Path};
  for (auto _ : state) {
    fs::remove_all(temporary.Path / "data");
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

void BM_CliTwoWayBookRun(benchmark::State& state) {
  const auto triple = MakeTriple();
  Measure(state, {triple.O, triple.A}, "ruvex-2way-run");
}

void BM_CliThreeWayBookRun(benchmark::State& state) {
  const auto triple = MakeTriple();
  Measure(state, {triple.O, triple.A, triple.B}, "ruvex-3way-run");
}

void BM_CliThreeWayTreeRun(benchmark::State& state) {
  const auto root = MakeTree();
  const TimedProgram::TemporaryHome temporary("ruvex-3way-tree");
  const TimedProgram::Request request{
      .Program = Program(),
      .Arguments = {(root / "o").string(), (root / "a").string(), (root / "b").string(), "-r", "-q"},
      .Home = temporary.Path};
  for (auto _ : state) {
    fs::remove_all(temporary.Path / "data");
    const auto sampled = TimedProgram::RunSampled(request);
    // -q sets --exit-code: 3 for the conflicting books.
    if (sampled.ExitCode != 3) {
      state.SkipWithError("ruvex did not exit with 3");
      break;
    }
    state.SetIterationTime(sampled.WallSeconds);
    state.counters["wall_s"] = sampled.WallSeconds;
    state.counters["rss25_MiB"] = sampled.MiBAt(0.25);
    state.counters["rss75_MiB"] = sampled.MiBAt(0.75);
    double peak = 0;
    for (const auto& sample : sampled.Samples) peak = std::max(peak, sample.second);
    state.counters["peak_MiB"] = peak;
  }
}

BENCHMARK(BM_CliTwoWayBookRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CliThreeWayBookRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CliThreeWayTreeRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
