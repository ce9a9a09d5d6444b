// Painting speed and memory of a large package worksheet: N rows x 20
// columns (ten of shared strings, ten of numbers, every cell styled), with
// 10,000 differing cells, one row and one column on one side only, and views
// reset and hidden content revealed. The workbook is written here with the
// project's zip writer in the shape a spreadsheet application saves.
// Counters: cells/s, and the peak resident memory of one painting in a fresh
// process (forked), which must not grow with the number of rows.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"

namespace {

namespace fs = std::filesystem;
using namespace Ruvex::Excel;

constexpr int kColumns = 20;
constexpr int kDiffCells = 10000;

std::string MakeWorkbook(int rows) {
  const fs::path path = fs::temp_directory_path() / ("ruvex-paint-bench-" + std::to_string(rows) + "x20-v1.xlsx");
  if (fs::exists(path)) return path.string();
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  Formats::TemporaryFileSink sink(path.string());
  Formats::ZipWriter zip(sink);
  zip.AddEntry("[Content_Types].xml",
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
  zip.AddEntry("_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                  "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  zip.AddEntry("xl/workbook.xml",
               "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                   "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  zip.AddEntry("xl/_rels/workbook.xml.rels",
               "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                   "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
                   "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
                   "/styles\" Target=\"styles.xml\"/></Relationships>");
  zip.AddEntry(
      "xl/styles.xml",
      "<styleSheet xmlns=\"" + main +
          "\"><fonts count=\"1\"><font><sz val=\"11\"/></font></fonts><fills "
          "count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
          "</fill></fills><borders count=\"1\"><border/></borders><cellXfs count=\"2\"><xf fontId=\"0\"/><xf "
          "fontId=\"0\" numFmtId=\"4\"/></cellXfs></styleSheet>");
  zip.BeginEntry("xl/sharedStrings.xml");
  zip.Write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" + main + "\">");
  for (int i = 0; i < 100000; ++i) zip.Write("<si><t>Item " + std::to_string(i * 7919 % 1000003) + "</t></si>");
  zip.Write("</sst>");
  zip.EndEntry();
  zip.BeginEntry("xl/worksheets/sheet1.xml");
  zip.Write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + main +
            "\"><dimension ref=\"A1:T" + std::to_string(rows) +
            "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
            "<sheetData>");
  std::string row;
  for (int r = 0; r < rows; ++r) {
    row = "<row r=\"" + std::to_string(r + 1) + "\" spans=\"1:20\">";
    for (int c = 0; c < kColumns; ++c) {
      const std::string address = Ruvex::Core::Model::A1::ToAddress(r, c);
      if (c < 10) {
        row += "<c r=\"" + address + "\" t=\"s\"><v>" + std::to_string((r * 31 + c) % 100000) + "</v></c>";
      } else {
        row += "<c r=\"" + address + "\" s=\"1\"><v>" + std::to_string(r * 1.25 + c) + "</v></c>";
      }
    }
    row += "</row>";
    zip.Write(row);
  }
  zip.Write(
      "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
      "footer=\"0.3\"/></worksheet>");
  zip.EndEntry();
  zip.Finish();
  sink.Commit();
  return path.string();
}

SheetPlans MakePlans(int rows) {
  auto plan = std::make_shared<SheetPaintPlan>();
  std::unordered_set<std::string, TextHash, std::equal_to<>> cells;
  for (int i = 0; i < kDiffCells; ++i) {
    cells.insert(
        Ruvex::Core::Model::A1::ToAddress(static_cast<int>((static_cast<long long>(i) * 7919) % rows), i % kColumns));
  }
  plan->DiffCellAddresses = TextSet(std::move(cells));
  plan->RedundantRows = IndexSet(std::unordered_set<int>{rows / 2});
  plan->RedundantColumns = IndexSet(std::unordered_set<int>{3});
  plan->HasDiff = true;
  return std::make_shared<const std::map<std::string, SheetPlanPtr>>(
      std::map<std::string, SheetPlanPtr>{{"Data", plan}});
}

void PaintOnce(const std::string& source, const SheetPlans& plans, const fs::path& target) {
  fs::remove(target);
  ExcelPainter::Paint({.SrcPath = source,
                       .DstPath = target.string(),
                       .BySheet = plans,
                       .Colors = PaintColors::Default(),
                       .View = PaintViewSpec::Reset({"Data"}),
                       .Reveal = PaintRevealSpec::Tidy(),
                       .Password = std::nullopt,
                       .ShowLegend = true});
}

// Peak resident memory (MiB) of one painting in a forked process.
double PeakMemoryOfOnePainting(const std::string& source, const SheetPlans& plans, const fs::path& target) {
  pid_t pid = fork();
  if (pid == 0) {
    try {
      PaintOnce(source, plans, target);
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

void BM_PaintWorksheet(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string source = MakeWorkbook(rows);
  const SheetPlans plans = MakePlans(rows);
  const fs::path target = fs::temp_directory_path() / ("ruvex-paint-bench-out-" + std::to_string(::getpid()) + ".xlsx");
  const double peak = PeakMemoryOfOnePainting(source, plans, target);
  for (auto _ : state) PaintOnce(source, plans, target);
  fs::remove(target);
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(rows) * kColumns, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_PaintWorksheet)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
