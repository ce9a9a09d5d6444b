// Reading speed of a large package worksheet: 100,000 rows x 20 columns, ten
// columns of shared strings and ten of numbers, written here with the
// project's zip writer in the shape a spreadsheet application saves.
// Counters: cells/s, the peak resident memory of one read, and a checksum of
// the cells read (texts, formulas, strikes), which must not change when the
// reader is made faster.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/tests/PeakMemory.h"

namespace {

// The row and column counts also stand as literals in MakeWorkbook (the file name, the dimension
// A1:T100000, the spans 1:20), which must change with them.
constexpr int kRows = 100000;
constexpr int kColumns = 20;
constexpr int kStrings = 200000;

// Returns a file left by an earlier run without looking inside it, so a change to the content
// written below needs a new file name, or the old workbook goes on being measured.
std::string MakeWorkbook() {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / "ruvex-bench-100000x20-v1.xlsx";
  if (fs::exists(path)) return path.string();
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  Ruvex::Excel::Formats::TemporaryFileSink sink(path.string());
  Ruvex::Excel::Formats::ZipWriter zip(sink);
  zip.AddEntry("_rels/.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
               "Id=\"rId1\" Type=\"" +
                   rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  zip.AddEntry("xl/workbook.xml",
               "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                   "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  // The ids tie the parts together: rId1 here is the r:id the workbook's sheet element names. The
  // rId1 of _rels/.rels belongs to a separate list.
  zip.AddEntry("xl/_rels/workbook.xml.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" +
                   rel +
                   "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId2\" Type=\"" +
                   rel +
                   "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                   "<Relationship Id=\"rId3\" Type=\"" +
                   rel + "/styles\" Target=\"styles.xml\"/></Relationships>");
  // Two cell formats, numbered from 0; the number cells choose the second with s="1".
  zip.AddEntry("xl/styles.xml",
               "<styleSheet xmlns=\"" + main +
                   "\"><fonts count=\"1\"><font/></fonts><cellXfs "
                   "count=\"2\"><xf fontId=\"0\"/><xf fontId=\"0\" numFmtId=\"4\"/></cellXfs></styleSheet>");
  zip.BeginEntry("xl/sharedStrings.xml");
  // count is the number of cells that refer to a string, 100,000 x 20 / 2 = 1,000,000, and
  // uniqueCount the number of entries the loop below writes.
  zip.Write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" + main + "\" count=\"" +
            std::to_string(kRows * kColumns / 2) + "\" uniqueCount=\"" + std::to_string(kStrings) + "\">");
  // 1000003 is prime and larger than kStrings, so the texts are all distinct, as uniqueCount says:
  // i = 1 gives 7919, i = 127 gives 1005713 - 1000003 = 5710. The largest product, 199999 * 7919,
  // still fits an int; beyond about 271,000 strings it would not.
  for (int i = 0; i < kStrings; ++i)
    zip.Write("<si><t>Item " + std::to_string(i * 7919 % 1000003) + " of the list</t></si>");
  zip.Write("</sst>");
  zip.EndEntry();
  zip.BeginEntry("xl/worksheets/sheet1.xml");
  zip.Write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + main +
            "\" xmlns:r=\"" + rel + "\"><dimension ref=\"A1:T100000\"/><sheetData>");
  std::string letters[kColumns];
  for (int c = 0; c < kColumns; ++c) letters[c] = Ruvex::Core::Model::A1::ColumnToLetters(c);
  std::string row;
  char number[64];
  // One string is refilled and written for each row, so the sheet's XML is never held whole in
  // memory.
  for (int r = 0; r < kRows; ++r) {
    const std::string rn = std::to_string(r + 1);
    row = "<row r=\"" + rn + "\" spans=\"1:20\">";
    for (int c = 0; c < kColumns; ++c) {
      row += "<c r=\"" + letters[c] + rn + "\"";
      if (c % 2 == 0) {
        // A zero-based index into the shared strings, kept in range by the remainder: r = 1, c = 2
        // writes cell C2 with index 7 + 26 = 33.
        row += " t=\"s\"><v>" + std::to_string((r * 7 + c * 13) % kStrings) + "</v></c>";
      } else {
        // 17 significant digits bring any double back exactly, so the values read do not depend on
        // rounding in the text.
        std::snprintf(number, sizeof number, "%.17g", r * 1.25 + c / 7.0);
        row += " s=\"1\"><v>" + std::string(number) + "</v></c>";
      }
    }
    row += "</row>";
    zip.Write(row);
  }
  zip.Write("</sheetData></worksheet>");
  zip.EndEntry();
  // Finish comes before Commit, so that the file is committed only once the package is complete.
  zip.Finish();
  sink.Commit();
  return path.string();
}

using Ruvex::Excel::Testing::PeakResidentKb;
using Ruvex::Excel::Testing::ResetPeak;

void BM_ReadLargeWorksheet(benchmark::State& state) {
  const std::string path = MakeWorkbook();
  std::size_t cells = 0;
  long peakKb = 0;
  std::size_t checksum = 0;
  bool summed = false;
  for (auto _ : state) {
    // Reset in each iteration, so that neither the writing of the workbook nor an earlier peak
    // counts towards this read.
    ResetPeak();
    Ruvex::Excel::BookReadDiagnostics diagnostics = Ruvex::Excel::BookReadDiagnostics::Empty();
    bool uses1904 = false;
    auto sheets = Ruvex::Excel::ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, uses1904);
    cells = sheets.at(0)->Cells().size();
    benchmark::DoNotOptimize(sheets);
    // Taken while `sheets` is still alive and before the checksum pass; the largest of the
    // iterations is reported. The sheets are freed at the end of the loop body, within the timed
    // part.
    peakKb = std::max(peakKb, PeakResidentKb());
    // Summed in the first iteration only, with the clock stopped, since the cells exist only
    // inside the loop.
    if (!summed) {
      state.PauseTiming();
      for (const auto& cell : sheets.at(0)->Cells()) {
        // Multiplying by 31 makes the order count: hashes 2 then 3 give 65, 3 then 2 give 95.
        // Overflow wraps, as the type is unsigned.
        checksum = checksum * 31 + std::hash<Ruvex::Core::Model::Cell>{}(cell);
      }
      summed = true;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(cells));
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
  // Low 32 bits, so that the counter prints exactly.
  state.counters["checksum"] = static_cast<double>(checksum & 0xFFFFFFFFu);
}
// Iterations are added until about five seconds have been measured; each trial calls the function
// afresh and sums the checksum again.
BENCHMARK(BM_ReadLargeWorksheet)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
