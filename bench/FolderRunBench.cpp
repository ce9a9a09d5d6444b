// Folder runs at scale: whole folder comparisons of 1,000 and 3,000 pairs of
// small workbooks (written here with the project's zip writer; every other
// pair differs in one cell), each in a fresh process on two threads: the
// runner's whole result, and the streamed run of `ruvex` that keeps no pairs.
// Counters: wall and CPU time per pair, the peak resident memory of the run and the
// resident memory at each quarter of it, so that a growth with the pair count
// shows. Also the walk and pairing of a tree of 2,000 folders per side.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <tbb/global_control.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchBooks.h"
#include "Ruvex.Excel/OutputNaming.h"
#include "Ruvex.Excel/Painting/PaintColors.h"
#include "Ruvex.UseCase/FolderComparisonRunner.h"
#include "Ruvex.UseCase/FolderRunSpool.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/TreeComparisonRunner.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBookRows = 20;
constexpr int kBookColumns = 6;

std::vector<std::vector<std::string>> SmallTable(int seed, bool edited) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"Id", "Region", "Amount", "Count", "Status", "Note"});
  for (int r = 1; r < kBookRows; ++r) {
    rows.push_back({std::to_string(seed * 100 + r), r % 2 ? "North" : "South", std::to_string(r * 17 + seed % 97),
                    std::to_string(r), r % 3 ? "Open" : "Closed", "row " + std::to_string(r)});
  }
  if (edited) rows[kBookRows / 2][2] = "999999";
  return rows;
}

// A/ and B/ with `pairs` workbooks each, paired by exact name; kept between runs.
fs::path FolderPairs(int pairs) {
  const fs::path root = fs::temp_directory_path() / ("ruvex-folder-run-bench-v1-" + std::to_string(pairs));
  if (fs::exists(root / "ready")) return root;
  fs::remove_all(root);
  fs::create_directories(root / "A");
  fs::create_directories(root / "B");
  for (int i = 0; i < pairs; ++i) {
    const std::string name = "book" + std::to_string(100000 + i) + ".xlsx";
    BenchBooks::WriteBook(root / "A" / name, SmallTable(i, false));
    BenchBooks::WriteBook(root / "B" / name, SmallTable(i, i % 2 == 1));
  }
  std::ofstream(root / "ready") << pairs;
  return root;
}

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Seconds, peak MiB, resident MiB at 25, 50, 75 and 100 % of the progress,
// then CPU seconds (user and system), which the load of a shared machine
// distorts less than the wall time.
using RunFigures = std::array<double, 7>;

// `streamed`: as `ruvex` runs a folder, the pairs handed on as they finish
// (record and text spooled) and the session record saved at the end.
RunFigures RunFolder(const fs::path& root, const fs::path& outputDir, bool streamed) {
  std::vector<std::pair<double, double>> samples;  // progress, resident MiB
  // Every hundredth of the way at most, so that the samples stay few.
  Ruvex::Core::Common::ProgressFunction progress([&](double value) {
    if (samples.empty() || value - samples.back().first >= 0.01 || value >= 1.0)
      samples.emplace_back(value, ResidentMegabytes());
  });
  samples.reserve(256);
  const auto start = std::chrono::steady_clock::now();
  const auto context = Ruvex::UseCase::FolderComparisonRunner::Prepare((root / "A").string(), (root / "B").string(), {});
  using TextForm = Ruvex::UseCase::FolderRunSpool::TextForm;
  Ruvex::UseCase::FolderRunSpool spool(outputDir.string(), true,
                                       {TextForm::Kind::Full, false, (root / "A").string(), (root / "B").string()});
  const auto result = Ruvex::UseCase::FolderComparisonRunner::Execute(
      context.get(), &context->AutoPairing, outputDir.string(), &Ruvex::Excel::PaintColors::Default(), nullptr,
      &progress, {}, std::nullopt, false, true, true, {},
      streamed ? spool.Stream() : Ruvex::UseCase::RunStream{});
  if (streamed) {
    Ruvex::UseCase::SessionRecord record;
    record.Id = Ruvex::Excel::OutputNaming::IdOf(outputDir.string());
    record.Kind = Ruvex::UseCase::ComparisonKind::Folder;
    record.Options = context->Options();
    Ruvex::UseCase::SessionRepository(outputDir.parent_path().string())
        .Save(record.Stamped(), outputDir.string(), spool.Record());
    std::ofstream text("/dev/null");
    spool.WriteText(text);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.ReportPath) throw std::runtime_error("no report written");
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  RunFigures figures{seconds, static_cast<double>(usage.ru_maxrss) / 1024.0, 0, 0, 0, ResidentMegabytes(),
                     cpu(usage.ru_utime) + cpu(usage.ru_stime)};
  double last = 0;
  for (const auto& sample : samples) last = std::max(last, sample.first);
  for (int q = 1; q <= 3; ++q) {
    for (const auto& [value, resident] : samples) {
      if (value >= last * q / 4) {
        figures[1 + q] = resident;
        break;
      }
    }
  }
  return figures;
}

// In a fresh process, so that each peak is of that run alone; in this one
// when RUVEX_BENCH_NO_FORK is set, for heap profilers that follow no fork.
RunFigures RunFolderForked(const fs::path& root, const fs::path& outputDir, bool streamed) {
  if (std::getenv("RUVEX_BENCH_NO_FORK")) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
    return RunFolder(root, outputDir, streamed);
  }
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    RunFigures figures{};
    int code = 0;
    try {
      tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
      figures = RunFolder(root, outputDir, streamed);
    } catch (...) {
      code = 1;
    }
    if (::write(channel[1], figures.data(), sizeof figures) != static_cast<ssize_t>(sizeof figures)) code = 1;
    _exit(code);
  }
  ::close(channel[1]);
  RunFigures figures{};
  const bool read = ::read(channel[0], figures.data(), sizeof figures) == static_cast<ssize_t>(sizeof figures);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("folder run failed");
  return figures;
}

void FolderRunCase(benchmark::State& state, bool streamed) {
  const int pairs = static_cast<int>(state.range(0));
  const fs::path root = FolderPairs(pairs);
  std::string parent = (fs::temp_directory_path() / "ruvex-folder-run-out-XXXXXX").string();
  if (!::mkdtemp(parent.data())) throw std::runtime_error("mkdtemp failed");
  // The runner takes only result-folder names (<time>-<comparison ID>).
  const fs::path outputDir = fs::path(parent) / "20260101-000000-000-f7qx";
  RunFigures figures{};
  for (auto _ : state) {
    fs::remove_all(outputDir);
    figures = RunFolderForked(root, outputDir, streamed);
    state.SetIterationTime(figures[0]);
  }
  fs::remove_all(parent);
  state.counters["ms_per_pair"] = figures[0] * 1000.0 / pairs;
  state.counters["cpu_ms_per_pair"] = figures[6] * 1000.0 / pairs;
  state.counters["peak_MiB"] = figures[1];
  state.counters["rss25_MiB"] = figures[2];
  state.counters["rss50_MiB"] = figures[3];
  state.counters["rss75_MiB"] = figures[4];
  state.counters["rss100_MiB"] = figures[5];
}
// The runner's whole result: every pair kept until the run ends.
void BM_FolderRun(benchmark::State& state) { FolderRunCase(state, false); }
BENCHMARK(BM_FolderRun)->Arg(1000)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// As `ruvex` runs it: pairs streamed, record and text spooled, record saved.
void BM_FolderRunStreamed(benchmark::State& state) { FolderRunCase(state, true); }
BENCHMARK(BM_FolderRunStreamed)->Arg(1000)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 2,000 folders per side: 40 branches of 10 folders holding 4 more each, one
// workbook in each of the 400 middle folders.
void BM_TreeEnumerate(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / "ruvex-tree-bench-v1";
  if (!fs::exists(root / "ready")) {
    fs::remove_all(root);
    fs::create_directories(root);
    BenchBooks::WriteBook(root / "book.xlsx", SmallTable(1, false));
    for (const char* side : {"A", "B"})
      for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 10; ++j) {
          const fs::path folder = root / side / ("d" + std::to_string(i)) / ("e" + std::to_string(j));
          for (int k = 0; k < 4; ++k) fs::create_directories(folder / ("f" + std::to_string(k)));
          fs::copy_file(root / "book.xlsx", folder / "book.xlsx");
        }
    std::ofstream(root / "ready") << 1;
  }
  for (auto _ : state) {
    auto context = Ruvex::UseCase::TreeComparisonRunner::Prepare((root / "A").string(), (root / "B").string(), {});
    benchmark::DoNotOptimize(Ruvex::UseCase::TreeComparisonRunner::SumMatchedBytes(*context));
  }
}
BENCHMARK(BM_TreeEnumerate)->Unit(benchmark::kMillisecond);

}  // namespace
