// A three-way book report of many differences, built and saved: the changed
// cells of one sheet, one report row each (changed in A, in B, alike on both
// sides or in conflict, every tenth with a comment change). Counters as in
// BookReportBench, so that the two reports can be set side by side in one
// run: the heap the built workbook holds per difference, the saved file size,
// the part of the time spent building, and the process's peak resident size.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Excel/Report/ThreeWayBookReportBuilder.h"
#include "Ruvex.Localization/Loc.h"

namespace {

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using Ruvex::Core::Model::Cell;
using namespace Ruvex::Excel::Report;

// Builds the comparison result by hand instead of running a comparator, so its cost depends only
// on the number of differences. Each difference becomes one entry in the cell list, wrapped in a
// sheet, a unit and a book that are all named or keyed to "Data".
ThreeWayBookComparison::Ptr MakeTripleComparison(int differences) {
  std::vector<ThreeWayCellChange> cells;
  cells.reserve(static_cast<std::size_t>(differences));
  for (int i = 0; i < differences; ++i) {
    // Four differences fill a row, and the column also fixes the class below. For i = 6 this gives
    // row 1, column 2, origin text "value 42" and class Same.
    const int row = i / 4;
    const int column = i % 4;
    // Only the origin cell gets the note, so a side that takes changedA loses it. Multiples of ten
    // are even and so fall in columns 0 and 2, the two cases that use changedA.
    const auto note = i % 10 == 0 ? std::optional<std::string>("note") : std::nullopt;
    const Cell origin(row, column, "value " + std::to_string(i * 7), note);
    const Cell changedA(row, column, "changed in A " + std::to_string(i * 11));
    const Cell changedB(row, column, "changed in B " + std::to_string(i * 13), std::nullopt, std::nullopt,
                        i % 20 == 0 ? std::optional<std::string>("0-7") : std::nullopt);
    const ThreeWayCellSide kept{CellState::Unchanged, origin};
    const ThreeWayCellSide byA{CellState::Changed, changedA};
    const ThreeWayCellSide byB{CellState::Changed, changedB};
    ThreeWayCellChange change{.Class = ThreeWayClass::A, .O = origin, .A = byA, .B = kept};
    switch (i % 4) {
      case 1:
        change.Class = ThreeWayClass::B;
        change.A = kept;
        change.B = byB;
        break;
      case 2:
        change.Class = ThreeWayClass::Same;
        // Both sides hold the very same changed cell, which is what class Same means; the conflict
        // case pairs byA with a different text.
        change.B = byA;
        break;
      case 3:
        change.Class = ThreeWayClass::Conflict;
        change.B = byB;
        break;
      // Remainder 0 keeps the initial value: changed in A, with B still equal to the origin.
      default:
        break;
    }
    cells.push_back(std::move(change));
  }
  const auto empty = std::make_shared<const std::vector<Ruvex::Core::Model::SheetObject>>();
  // One sheet without cells serves as O, A and B and as both sides of the two-way comparison, so
  // the differences exist only in the Cells list.
  const auto sheet = std::make_shared<const Ruvex::Core::Model::Sheet>("Data", std::vector<Cell>{}, empty);
  auto two = std::make_shared<SheetComparison>();
  two->Sheets = {sheet, sheet};
  auto contents = std::make_shared<ThreeWaySheetComparison>();
  contents->O = contents->A = contents->B = sheet;
  contents->OA = contents->OB = two;
  contents->Cells = SharedList<ThreeWayCellChange>(std::move(cells));
  ThreeWayUnitComparison unit;
  unit.NameO = unit.NameA = unit.NameB = "Data";
  unit.Contents = contents;
  auto book = std::make_shared<ThreeWayBookComparison>();
  book->Sheets = SharedList<ThreeWayUnitComparison>({unit});
  return book;
}

void BM_ThreeWayBookReport(benchmark::State& state) {
  Ruvex::Localization::Loc::SetLanguage("en");
  const int differences = static_cast<int>(state.range(0));
  // Made once before the loop, so neither the timing nor the heap figure includes it.
  const auto book = MakeTripleComparison(differences);
  // The process id keeps runs at the same time out of each other's folder, which is deleted as a
  // whole at the end.
  const auto folder = std::filesystem::temp_directory_path() / ("ruvex-bench3-" + std::to_string(::getpid()));
  const auto workDir = folder / "20260101-120000-000-b4kz";
  std::filesystem::create_directories(workDir);
  // A fixed time gives every build the same input.
  const LocalDateTime time = std::chrono::local_days{std::chrono::year{2026} / 1 / 1};
  std::size_t heldBytes = 0;
  std::uintmax_t fileBytes = 0;
  int n = 0;
  double buildSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto before = mallinfo2().uordblks;
    ReportWorkbook wb = ThreeWayBookReportBuilder::Build(book, "/books/o.xlsx", "/books/a.xlsx", "/books/b.xlsx",
                                                         workDir.string(), time);
    // Read while wb is still alive, so temporaries already freed by the builder drop out of the
    // difference.
    heldBytes = mallinfo2().uordblks - before;
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // n numbers the files and, after the loop, is the count of builds that build_ms is averaged
    // over.
    const auto path = workDir / ("report-" + std::to_string(n++) + ".xlsx");
    wb.Save(path.string());
    // The size lookup and the deletion stay out of the measured time; the save before them and the
    // destruction of wb after them are in it.
    state.PauseTiming();
    fileBytes = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // heldBytes and fileBytes come from the last iteration, whereas buildSeconds is a sum over all
  // of them.
  state.counters["held_bytes_per_diff"] = static_cast<double>(heldBytes) / differences;
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
  state.counters["build_ms"] = buildSeconds * 1e3 / n;
  // Linux gives ru_maxrss in KiB. It is a high-water mark of the whole process and never falls, so
  // a later run also reflects earlier ones.
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_ThreeWayBookReport)->Arg(25'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
