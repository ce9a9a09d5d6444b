// What hyperlinks cost, at 250,000, 500,000 and 1,000,000 of them, so that
// the cost can be seen to grow in step with their number: a sheet whose every
// cell of column A holds a number and an external hyperlink of its own (one
// relationship each, as spreadsheet applications save them).
// - BM_ReadRelationships: the sheet's relationships part parsed alone.
// - BM_ReadHyperlinkBook: the whole book read in-process (counters: cells,
//   peak resident memory of the process).
// - BM_HyperlinkRunPhases: a whole comparison in-process against a copy with
//   one number changed, as the command line runs it (views tidied, legends
//   drawn): counters read_ms (both books), compare_ms, paint_ms (both copies),
//   report_ms.
// The books are made on the fly into the temporary folder and kept there.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/tests/PeakMemory.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The strings a reader matches on to recognise elements and relationships, so they must stay
// exactly as the standard spells them. The middle one does double duty: it is the namespace bound
// to the prefix r, and the base that a relationship's type is built on.
constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";

// Joins the type to the base, so "styles" becomes the base followed by "/styles". Nothing is
// escaped, so callers must pass text that is already valid inside an XML attribute. No TargetMode
// is written, which makes the target a part inside the package; external links need that attribute
// and are therefore written separately.
std::string Relationship(std::string_view id, std::string_view type, std::string_view target) {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRel) + "/" + std::string(type) +
         "\" Target=\"" + std::string(target) + "\"/>";
}

// The book of `links` hyperlinked numbers, in the shape a spreadsheet
// application saves; `changed` negates the middle number.
std::string HyperlinkBook(int links, bool changed) {
  // The name carries everything that varies the content, for example
  // "ruvex-bench-links-v1-250000-b.xlsx" for the changed book of 250,000. An existing file is
  // returned without a look inside, so a change to what is written below takes effect only under a
  // new name or once the old files are deleted.
  const fs::path path =
      fs::temp_directory_path() / ("ruvex-bench-links-v1-" + std::to_string(links) + (changed ? "-b" : "") + ".xlsx");
  if (fs::exists(path)) return path.string();
  Ruvex::Excel::Formats::TemporaryFileSink sink(path.string());
  Ruvex::Excel::Formats::ZipWriter zip(sink);
  // Opening tag shared by the three relationship parts; each use has to add its own closing tag.
  const std::string rels = "<Relationships xmlns=\"" + std::string(kPackageRels) + "\">";
  zip.AddEntry("[Content_Types].xml",
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
               "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
               "<Override PartName=\"/xl/styles.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>");
  // Relationship ids count only within their own part, which is why rId1 can stand here, in the
  // workbook's relationships and in the sheet's without a clash.
  zip.AddEntry("_rels/.rels", rels + Relationship("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>");
  zip.AddEntry("xl/workbook.xml",
               "<workbook xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + std::string(kRel) +
                   "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  // Targets are resolved from the folder of the source part, xl/, so "worksheets/sheet1.xml" means
  // xl/worksheets/sheet1.xml. The rId1 here is the one the sheet element in the workbook names.
  zip.AddEntry("xl/_rels/workbook.xml.rels", rels + Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                                                 Relationship("rId2", "styles", "styles.xml") + "</Relationships>");
  // Styles are found by position, counted from 0: a cell with s="1" takes the second xf, which
  // takes the second font, the underlined one in a theme colour. Reordering these lists would
  // change how the linked cells look.
  zip.AddEntry("xl/styles.xml", "<styleSheet xmlns=\"" + std::string(kMain) +
                                    "\"><fonts count=\"2\"><font><sz val=\"11\"/></font><font><u/><sz val=\"11\"/>"
                                    "<color theme=\"10\"/></font></fonts><fills count=\"2\"><fill><patternFill "
                                    "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                                    "</fills><borders count=\"1\"><border/></borders><cellXfs count=\"2\"><xf "
                                    "fontId=\"0\"/><xf fontId=\"1\"/></cellXfs></styleSheet>");
  // Written piece by piece, so the text of up to a million rows is never put together in one
  // string here.
  zip.BeginEntry("xl/worksheets/sheet1.xml");
  zip.Write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + std::string(kMain) +
            "\" xmlns:r=\"" + std::string(kRel) + "\"><dimension ref=\"A1:A" + std::to_string(links) +
            "\"/><sheetData>");
  // Rows count from 1 and hold their own number. With 250,000 links, the changed book holds
  // -125000 in A125000 and is otherwise the same, so a comparison has a single differing value to
  // find.
  for (int i = 1; i <= links; ++i)
    zip.Write("<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) + "\" s=\"1\"><v>" +
              std::to_string(changed && i == links / 2 ? -i : i) + "</v></c></row>");
  zip.Write("</sheetData><hyperlinks>");
  // The same i ties together cell, hyperlink and relationship: A7 points to rId7, which the
  // sheet's relationships part below must define. The format wants this list after the sheet data.
  for (int i = 1; i <= links; ++i)
    zip.Write("<hyperlink ref=\"A" + std::to_string(i) + "\" r:id=\"rId" + std::to_string(i) + "\"/>");
  zip.Write("</hyperlinks></worksheet>");
  zip.EndEntry();
  zip.BeginEntry("xl/worksheets/_rels/sheet1.xml.rels");
  zip.Write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + rels);
  // TargetMode="External" keeps the target from being taken for a part of the package. Each target
  // is different, so no two relationships can be folded into one.
  for (int i = 1; i <= links; ++i) {
    zip.Write("<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + std::string(kRel) +
              "/hyperlink\" Target=\"https://example.com/page" + std::to_string(i) + "\" TargetMode=\"External\"/>");
  }
  zip.Write("</Relationships>");
  zip.EndEntry();
  // The archive has to be finished before the sink is committed, since a zip file ends with its
  // directory of entries.
  zip.Finish();
  sink.Commit();
  return path.string();
}

// The book is made before the loop and stays out of the timing. The package is opened afresh in
// each iteration, so that opening is part of the measured time.
void BM_ReadRelationships(benchmark::State& state) {
  const std::string path = HyperlinkBook(static_cast<int>(state.range(0)), false);
  std::size_t count = 0;
  for (auto _ : state) {
    const auto archive = Ruvex::Excel::WorkbookCrypto::OpenPackage(path, std::nullopt);
    count = Ruvex::Excel::OoxmlParts::ReadRelationships(*archive, "xl/worksheets/sheet1.xml").InOrder().size();
  }
  state.counters["relationships"] = static_cast<double>(count);
}

// The peak is reset before each read and fetched after the loop. By then the sheets are gone, but
// a peak is a high-water mark and still shows the read. It covers the whole process, including
// what was resident before.
void BM_ReadHyperlinkBook(benchmark::State& state) {
  const std::string path = HyperlinkBook(static_cast<int>(state.range(0)), false);
  std::size_t cells = 0;
  for (auto _ : state) {
    Ruvex::Excel::Testing::ResetPeak();
    Ruvex::Excel::BookReadDiagnostics diagnostics = Ruvex::Excel::BookReadDiagnostics::Empty();
    bool uses1904 = false;
    const auto sheets = Ruvex::Excel::ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904);
    cells = sheets.front()->Cells().size();
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["peak_MiB"] = static_cast<double>(Ruvex::Excel::Testing::PeakResidentKb()) / 1024.0;
}

// Keeps fractions of a millisecond. Both points must have been set: a default time point is the
// clock's epoch, and a difference from it says nothing about a phase.
double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes the phases of a single run apart by noting the time at which certain log lines arrive. It
// thus depends on the wording and order of the runner's messages.
void BM_HyperlinkRunPhases(benchmark::State& state) {
  const int links = static_cast<int>(state.range(0));
  const std::string a = HyperlinkBook(links, false), b = HyperlinkBook(links, true);
  // mkdtemp writes the chosen name over the six X's in place, so the string must be a modifiable
  // one and is usable as a path only afterwards.
  std::string workRoot = (fs::temp_directory_path() / "ruvex-links-phases-XXXXXX").string();
  if (!::mkdtemp(workRoot.data())) throw std::runtime_error("mkdtemp failed");
  const fs::path outputDir = fs::path(workRoot) / "20260101-000000-000-hpr5";
  // Looked up through the localization instead of spelled out, so the matching follows the
  // language in use.
  const std::string painting = Ruvex::Localization::Loc::Get("Log.Painting");
  const std::string reporting = Ruvex::Localization::Loc::Get("Log.Reporting");
  const std::string result = Ruvex::Localization::Loc::Get("Line.BookResult") + ": ";
  const std::string outputLine = "  " + outputDir.string();
  const Ruvex::Core::Comparison::ComparisonOptions options;
  for (auto _ : state) {
    fs::remove_all(outputDir);
    // Declared inside the loop so that they start unset in each iteration; the log handler relies
    // on this to tell whether reporting has begun.
    Clock::time_point compared, paintingFrom, lastCopy, reportingFrom, reported;
    const auto start = Clock::now();
    auto ctx = Ruvex::UseCase::BookComparisonRunner::Prepare(a, b, options);
    const auto prepared = Clock::now();
    Ruvex::UseCase::BookComparisonRunner::ExecuteSettings settings;
    settings.ResetPaintedViews = true;
    settings.ShowLegend = true;
    settings.Log = [&](const Ruvex::UseCase::LogEntry& entry) {
      const auto now = Clock::now();
      // rfind with position 0 tests only the start of the text, so it is a prefix check that does
      // not search the rest of the line.
      if (entry.Text.rfind(result, 0) == 0) compared = now;
      if (entry.Text == painting) paintingFrom = now;
      if (entry.Text == reporting) reportingFrom = now;
      // Past this point the line names something in the output folder. Before reporting has begun
      // it counts as a painted copy, afterwards as the report. Later lines overwrite earlier ones,
      // so with two copies lastCopy ends up at the second.
      if (entry.Text.rfind(outputLine, 0) != 0) return;
      (reportingFrom != Clock::time_point{} ? reported : lastCopy) = now;
    };
    auto executed = Ruvex::UseCase::BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir.string(),
                                                                  Ruvex::Excel::PaintColors::Default(), settings);
    benchmark::DoNotOptimize(executed.OutputPaths.size());
    // The phases need not add up to the whole run: time between the comparison result and the
    // start of painting, or between the last copy and the start of reporting, falls in none of
    // them. The values are assigned, not summed, so they describe the latest iteration.
    state.counters["read_ms"] = MillisecondsBetween(start, prepared);
    state.counters["compare_ms"] = MillisecondsBetween(prepared, compared);
    state.counters["paint_ms"] = MillisecondsBetween(paintingFrom, lastCopy);
    state.counters["report_ms"] = MillisecondsBetween(reportingFrom, reported);
  }
  fs::remove_all(workRoot);
}

}  // namespace

// Each Arg is the number of links that the benchmark reads from state.range(0). No iteration count
// is fixed, so the library repeats the parse until its timing is steady enough.
BENCHMARK(BM_ReadRelationships)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadHyperlinkBook)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// A single iteration matches the counters above, which hold one run's figures.
BENCHMARK(BM_HyperlinkRunPhases)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
