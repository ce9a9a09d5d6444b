// Folder runs at scale: whole folder comparisons of 1,000 and 3,000 pairs of
// small workbooks (written here with the project's zip writer; every other
// pair differs in one cell), each in a fresh process on two threads: the
// runner's whole result, and the streamed run of `ruvex` that keeps no pairs;
// the same for tree runs of as many pairs spread over nested folders.
// Counters: wall and CPU time per pair, the peak resident memory of the run and the
// resident memory at each quarter of it, so that a growth with the pair count
// shows. Also the walk and pairing of a tree of 2,000 folders per side.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tbb/global_control.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchBooks.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderRunSpool.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeRunSpool.h"
#include "Ruvex.UseCase/Sessions/ComparisonRows.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"
#include "SmallBookFolders.h"

namespace {

namespace fs = std::filesystem;
using SmallBookFolders::FolderPairs;
using SmallBookFolders::SmallTable;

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

// Runs `run` (given the progress sink; it gives whether a report was written)
// and takes its figures.
RunFigures MeasureRun(const std::function<bool(Ruvex::Core::Common::IProgress*)>& run) {
  std::vector<std::pair<double, double>> samples;  // progress, resident MiB
  // Every hundredth of the way at most, so that the samples stay few.
  Ruvex::Core::Common::ProgressFunction progress([&](double value) {
    if (samples.empty() || value - samples.back().first >= 0.01 || value >= 1.0)
      samples.emplace_back(value, ResidentMegabytes());
  });
  samples.reserve(256);
  const auto start = std::chrono::steady_clock::now();
  const bool reported = run(&progress);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!reported) throw std::runtime_error("no report written");
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  RunFigures figures{seconds,
                     static_cast<double>(usage.ru_maxrss) / 1024.0,
                     0,
                     0,
                     0,
                     ResidentMegabytes(),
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

void SaveBenchRecord(const fs::path& outputDir, Ruvex::UseCase::SessionRecord record,
                     Ruvex::UseCase::SessionEntrySpool* spooled) {
  record.Id = Ruvex::Excel::OutputNaming::IdOf(outputDir.string());
  Ruvex::UseCase::SessionRepository(outputDir.parent_path().string())
      .Save(record.Stamped(), outputDir.string(), spooled);
}

// `streamed`: as `ruvex` runs a folder, the pairs handed on as they finish
// (record and text spooled) and the session record saved at the end.
RunFigures RunFolder(const fs::path& root, const fs::path& outputDir, bool streamed) {
  return MeasureRun([&](Ruvex::Core::Common::IProgress* progress) {
    const auto context =
        Ruvex::UseCase::FolderComparisonRunner::Prepare((root / "A").string(), (root / "B").string(), {});
    using TextForm = Ruvex::UseCase::FolderRunSpool::TextForm;
    Ruvex::UseCase::FolderRunSpool spool(outputDir.string(), true,
                                         {TextForm::Kind::Full, false, (root / "A").string(), (root / "B").string()});
    const auto result = Ruvex::UseCase::FolderComparisonRunner::Execute(
        context.get(), &context->AutoPairing, outputDir.string(),
        {.Colors = &Ruvex::Excel::PaintColors::Default(),
         .Progress = progress,
         .ShowLegend = true,
         .Stream = streamed ? spool.Stream() : Ruvex::UseCase::RunStream{}});
    if (streamed) {
      Ruvex::UseCase::SessionRecord record;
      record.Kind = Ruvex::UseCase::ComparisonKind::Folder;
      record.Options = context->Options();
      SaveBenchRecord(outputDir, std::move(record), spool.Record());
      std::ofstream text("/dev/null");
      spool.WriteText(text);
    }
    return result.ReportPath.has_value();
  });
}

// A tree run as `ruvex -r` makes it: `streamed`, the pairs and levels handed
// on as they come; else, as before streaming, the whole comparison kept and the
// record and text built from it at the end.
RunFigures RunTree(const fs::path& root, const fs::path& outputDir, bool streamed) {
  return MeasureRun([&](Ruvex::Core::Common::IProgress* progress) {
    const std::string a = (root / "A").string(), b = (root / "B").string();
    const auto context = Ruvex::UseCase::TreeComparisonRunner::Prepare(a, b, {});
    using TextForm = Ruvex::UseCase::TreeRunSpool::TextForm;
    Ruvex::UseCase::TreeRunSpool spool(outputDir.string(), true,
                                       {TextForm::Kind::Full, false, false, false, a, b, std::nullopt});
    const auto result = Ruvex::UseCase::TreeComparisonRunner::Execute(
        context.get(), outputDir.string(),
        {.Colors = &Ruvex::Excel::PaintColors::Default(),
         .Progress = progress,
         .ShowLegend = true,
         .Stream = streamed ? spool.Stream() : Ruvex::UseCase::RunStream{}});
    Ruvex::UseCase::SessionRecord record;
    record.Kind = Ruvex::UseCase::ComparisonKind::Tree;
    record.Options = context->Options();
    std::ofstream text("/dev/null");
    if (streamed) {
      SaveBenchRecord(outputDir, std::move(record), spool.Record());
      spool.WriteText(text);
    } else {
      const auto comparison = std::make_shared<const Ruvex::Core::Comparison::TreeComparison>(result.Comparison);
      record.Container = std::make_shared<const Ruvex::UseCase::ContainerSnapshot>(
          Ruvex::UseCase::SnapshotBuilder::BuildTree(*comparison));
      record.Rows = std::make_shared<const std::vector<Ruvex::UseCase::ComparisonRow>>(
          Ruvex::UseCase::Sessions::ComparisonRows::For(Ruvex::UseCase::ComparisonKind::Tree, comparison, std::nullopt,
                                                        a, b));
      record.OutputPaths = std::make_shared<const std::vector<std::string>>(result.OutputPaths);
      SaveBenchRecord(outputDir, std::move(record), nullptr);
      text << Ruvex::UseCase::TwoWayCliText::RenderTree(*comparison, a, b, false, false, std::nullopt);
    }
    return result.ReportPath.has_value();
  });
}

// In a fresh process, so that each peak is of that run alone; in this one
// when RUVEX_BENCH_NO_FORK is set, for heap profilers that follow no fork.
RunFigures RunForked(const std::function<RunFigures()>& run) {
  if (std::getenv("RUVEX_BENCH_NO_FORK")) {
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
    return run();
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
      figures = run();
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
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("run failed");
  return figures;
}

void RunCase(benchmark::State& state, const fs::path& root, RunFigures (*run)(const fs::path&, const fs::path&, bool),
             bool streamed) {
  const int pairs = static_cast<int>(state.range(0));
  std::string parent = (fs::temp_directory_path() / "ruvex-folder-run-out-XXXXXX").string();
  if (!::mkdtemp(parent.data())) throw std::runtime_error("mkdtemp failed");
  // The runner takes only result-folder names (<time>-<comparison ID>).
  const fs::path outputDir = fs::path(parent) / "20260101-000000-000-f7qx";
  RunFigures figures{};
  for (auto _ : state) {
    fs::remove_all(outputDir);
    figures = RunForked([&] { return run(root, outputDir, streamed); });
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
void BM_FolderRun(benchmark::State& state) {
  RunCase(state, FolderPairs(static_cast<int>(state.range(0))), &RunFolder, false);
}
BENCHMARK(BM_FolderRun)->Arg(1000)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// As `ruvex` runs it: pairs streamed, record and text spooled, record saved.
void BM_FolderRunStreamed(benchmark::State& state) {
  RunCase(state, FolderPairs(static_cast<int>(state.range(0))), &RunFolder, true);
}

// A/ and B/ with `pairs` workbooks each, ten to a folder, the folders two deep
// (d<i>/e<j>, ten e to a d), every other pair differing; kept between runs.
fs::path TreePairs(int pairs) {
  const fs::path root = fs::temp_directory_path() / ("ruvex-tree-run-bench-v1-" + std::to_string(pairs));
  if (fs::exists(root / "ready")) return root;
  fs::remove_all(root);
  for (int i = 0; i < pairs; ++i) {
    const int folder = i / 10;
    const fs::path rel = fs::path("d" + std::to_string(100 + folder / 10)) / ("e" + std::to_string(folder % 10));
    const std::string name = "book" + std::to_string(100000 + i) + ".xlsx";
    for (const char* side : {"A", "B"}) fs::create_directories(root / side / rel);
    BenchBooks::WriteBook(root / "A" / rel / name, SmallTable(i, false));
    BenchBooks::WriteBook(root / "B" / rel / name, SmallTable(i, i % 2 == 1));
  }
  std::ofstream(root / "ready") << pairs;
  return root;
}

// Before streaming: the whole tree kept, record and text built from it at the end.
void BM_TreeRun(benchmark::State& state) {
  RunCase(state, TreePairs(static_cast<int>(state.range(0))), &RunTree, false);
}
BENCHMARK(BM_TreeRun)->Arg(1000)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// As `ruvex -r` runs it: pairs and levels streamed, record and text spooled, record saved.
void BM_TreeRunStreamed(benchmark::State& state) {
  RunCase(state, TreePairs(static_cast<int>(state.range(0))), &RunTree, true);
}
BENCHMARK(BM_TreeRunStreamed)->Arg(1000)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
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
