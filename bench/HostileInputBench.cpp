// How fast and in how little memory hostile workbooks are refused, and that
// large honest ones still read: zip bombs (a worksheet that inflates to
// 5 GiB, declaring its true size or 4,096 bytes), start tags of 400,000
// namespace declarations or attributes, memory bombs (shared strings of tiny
// items, rows of 16,384 cells; the smaller ones under a 256 MiB read
// budget), a sheet with a million hyperlinks, and a 1,000,000 x 20 workbook.
// Each read runs once; counters: refused (1) or read (0), cells read, the
// peak resident memory of the process during the read, and the read's
// budget. The workbooks are made on the fly.
//
// Agile encryption at the format's ten million spins: a whole comparison
// (reading, painting, report) of one and of two such books; counter: key
// derivations per run (one per protected side).
//
// Whole runs of `ruvex` (measured from outside, see TimedProgram; wall, user,
// system seconds and peak memory; RUVEX_BENCH_PROGRAM runs another build):
// two books of 200 sheets that hold only A1 and XFD1048576, without and with
// painted copies and the report, and two books of a million hyperlinks
// painted. Memory bombs read at the default budget: shared strings of 1.5 GB
// that no cell names, and 1 GB of number cells.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/tests/HostileInputs.h"
#include "Ruvex.Excel/tests/PeakMemory.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "support/TimedProgram.h"

namespace {

namespace fs = std::filesystem;
namespace T = Ruvex::Excel::Testing;

using Ruvex::Excel::Testing::PeakResidentKb;
using Ruvex::Excel::Testing::ResetPeak;

// The workbook `name` in the temporary folder, made by `make` the first time.
std::string Made(const std::string& name, const std::function<void(Ruvex::Excel::Formats::ZipSink&)>& make) {
  const fs::path path = fs::temp_directory_path() / ("ruvex-bench-hostile-v1-" + name + ".xlsx");
  if (!fs::exists(path)) {
    Ruvex::Excel::Formats::TemporaryFileSink sink(path.string());
    make(sink);
    sink.Commit();
  }
  return path.string();
}

std::string MadeFromBytes(const std::string& name, const std::function<std::string()>& bytes) {
  return Made(name, [&](Ruvex::Excel::Formats::ZipSink& sink) {
    const std::string b = bytes();
    sink.Write(b.data(), b.size());
  });
}

void Read(benchmark::State& state, const std::string& path) {
  bool refused = false;
  std::size_t cells = 0;
  long peakKb = 0;
  for (auto _ : state) {
    ResetPeak();
    try {
      Ruvex::Excel::BookReadDiagnostics diagnostics = Ruvex::Excel::BookReadDiagnostics::Empty();
      bool uses1904 = false;
      const auto sheets = Ruvex::Excel::ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904);
      for (const auto& sheet : sheets) cells += sheet->Cells().size();
    } catch (const Ruvex::Core::Common::UserSideException&) {
      refused = true;
    } catch (const std::bad_alloc&) {
      refused = true;  // what the runners report as "Not enough memory", naming the file
    }
    peakKb = PeakResidentKb();
  }
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["peak_MiB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["budget_MiB"] =
      static_cast<double>(Ruvex::Excel::Formats::ReadBudget::DefaultLimit()) / static_cast<double>(1 << 20);
}

void BM_ZipBombTrueSize(benchmark::State& state) {
  Read(state, MadeFromBytes("bomb-true", [] { return T::PackageWithDeflatedSheet(T::BlankWorksheet(5ull << 30)); }));
}

void BM_ZipBombDeclaring4096(benchmark::State& state) {
  Read(state,
       MadeFromBytes("bomb-4096", [] { return T::PackageWithDeflatedSheet(T::BlankWorksheet(5ull << 30), 4096); }));
}

void BM_StartTagOfDeclarations(benchmark::State& state) {
  Read(state, MadeFromBytes("tag-xmlns", [] {
         return T::ZipBytes(
             T::MinimalPackage({{"Sheet1", ""}}, {{"xl/worksheets/sheet1.xml", T::CrowdedTagWorksheet(400000, true)}}));
       }));
}

void BM_StartTagOfAttributes(benchmark::State& state) {
  Read(state, MadeFromBytes("tag-attributes", [] {
         return T::ZipBytes(T::MinimalPackage({{"Sheet1", ""}},
                                              {{"xl/worksheets/sheet1.xml", T::CrowdedTagWorksheet(400000, false)}}));
       }));
}

// A budget set small, as a memory-limited container would give.
constexpr std::uint64_t kSmallBudget = 256ull << 20;

// 10 GB of tiny shared strings (some 25 MB on disk): a zip bomb by its ratio.
void BM_TinySharedStrings10GB(benchmark::State& state) {
  Read(state, MadeFromBytes("tiny-strings-10g", [] {
         return T::PackageWithDeflatedPart(T::MinimalPackage({{"Sheet1", ""}}), "xl/sharedStrings.xml",
                                           T::TinySharedStrings(10'000'000'000ull / 13));
       }));
}

// 200 MB of tiny shared strings, 15 million items: no zip bomb, but far more
// than the budget once read.
void BM_TinySharedStrings200MB(benchmark::State& state) {
  const Ruvex::Excel::Formats::ReadBudget::LimitOverride budget(kSmallBudget);
  Read(state, MadeFromBytes("tiny-strings-200m", [] {
         return T::PackageWithDeflatedPart(T::MinimalPackage({{"Sheet1", ""}}), "xl/sharedStrings.xml",
                                           T::TinySharedStrings(200'000'000ull / 13));
       }));
}

// 800 rows of 16,384 cells (13 million cells, 196 MB inflated).
void BM_WideRows(benchmark::State& state) {
  const Ruvex::Excel::Formats::ReadBudget::LimitOverride budget(kSmallBudget);
  Read(state, MadeFromBytes("wide-rows-800", [] { return T::PackageWithDeflatedSheet(T::WideRowsWorksheet(800)); }));
}

void WriteParts(Ruvex::Excel::Formats::ZipWriter& zip, const std::map<std::string, std::string>& parts) {
  for (const auto& [name, text] : parts) zip.AddEntry(name, text);
}

// A book of a million hyperlinked numbers; `changed` sets one of them apart.
void MakeHyperlinks(Ruvex::Excel::Formats::ZipSink& sink, bool changed) {
  constexpr int kLinks = 1'000'000;
  Ruvex::Excel::Formats::ZipWriter zip(sink);
  auto parts = T::MinimalPackage({{"Sheet1", ""}});
  parts.erase("xl/worksheets/sheet1.xml");
  WriteParts(zip, parts);
  zip.BeginEntry("xl/worksheets/sheet1.xml");
  zip.Write(T::kWorksheetOpen);
  for (int i = 1; i <= kLinks; ++i)
    zip.Write("<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i) + "\"><v>" +
              std::to_string(changed && i == kLinks / 2 ? -i : i) + "</v></c></row>");
  zip.Write("</sheetData><hyperlinks>");
  for (int i = 1; i <= kLinks; ++i)
    zip.Write("<hyperlink ref=\"A" + std::to_string(i) + "\" r:id=\"rId" + std::to_string(i) + "\"/>");
  zip.Write("</hyperlinks></worksheet>");
  zip.EndEntry();
  zip.BeginEntry("xl/worksheets/_rels/sheet1.xml.rels");
  zip.Write("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
  for (int i = 1; i <= kLinks; ++i) {
    zip.Write("<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + std::string(T::kRel) +
              "/hyperlink\" Target=\"https://example.com/page" + std::to_string(i) + "\" TargetMode=\"External\"/>");
  }
  zip.Write("</Relationships>");
  zip.EndEntry();
  zip.Finish();
}

void BM_MillionHyperlinks(benchmark::State& state) {
  Read(state, Made("hyperlinks", [](Ruvex::Excel::Formats::ZipSink& sink) { MakeHyperlinks(sink, false); }));
}

void BM_MillionRowsTwentyColumns(benchmark::State& state) {
  constexpr int kRows = 1'000'000;
  constexpr int kColumns = 20;
  Read(state, Made("1000000x20", [](Ruvex::Excel::Formats::ZipSink& sink) {
         Ruvex::Excel::Formats::ZipWriter zip(sink);
         auto parts = T::MinimalPackage({{"Sheet1", ""}});
         parts.erase("xl/worksheets/sheet1.xml");
         WriteParts(zip, parts);
         zip.BeginEntry("xl/worksheets/sheet1.xml");
         zip.Write(T::kWorksheetOpen);
         std::string letters[kColumns];
         for (int c = 0; c < kColumns; ++c) letters[c] = Ruvex::Core::Model::A1::ColumnToLetters(c);
         std::string row;
         for (int r = 1; r <= kRows; ++r) {
           const std::string rn = std::to_string(r);
           row = "<row r=\"" + rn + "\">";
           for (int c = 0; c < kColumns; ++c) {
             row += "<c r=\"" + letters[c] + rn + "\"";
             row += c % 2 ? "><v>" + std::to_string(r * 31 + c) + "</v></c>"
                          : " t=\"inlineStr\"><is><t>Item " + std::to_string((r * 7 + c) % 100003) + "</t></is></c>";
           }
           zip.Write(row + "</row>");
         }
         zip.Write(T::kWorksheetClose);
         zip.EndEntry();
         zip.Finish();
       }));
}

// --- Agile encryption at ten million spins ----------------------------------

const std::string kSpinPassword = "bench-spins";

// `plain` encrypted at the format's ten million spins by the fixture script's
// encryptor (tens of seconds the first time), kept in the temporary folder.
std::string TenMillionSpins(const std::string& plain, const std::string& name) {
  const fs::path path = fs::temp_directory_path() / ("ruvex-bench-hostile-v1-" + name + ".xlsx");
  if (fs::exists(path)) return path.string();
  const fs::path passwordFile = path.string() + ".password";
  std::ofstream(passwordFile) << kSpinPassword;
  const auto outcome =
      Ruvex::UseCase::ProcessRunner::Run("/usr/bin/python3",
                                         {std::string(RUVEX_FIXTURES_DIR) + "/make_protected_fixtures.py",
                                          "encrypt-agile", plain, path.string(), passwordFile.string(), "10000000"},
                                         std::chrono::minutes(10));
  fs::remove(passwordFile);
  if (!outcome.Succeeded()) throw std::runtime_error("the encryptor failed: " + outcome.StdErr);
  return path.string();
}

void CompareProtected(benchmark::State& state, bool both) {
  const std::string plainA = std::string(RUVEX_FIXTURES_DIR) + "/protected_plain.xlsx";
  const std::string plainB = std::string(RUVEX_FIXTURES_DIR) + "/protected_plain_lo.xlsx";
  const std::string a = TenMillionSpins(plainA, "spins-a");
  const std::string b = both ? TenMillionSpins(plainB, "spins-b") : plainB;
  const fs::path results = fs::temp_directory_path() / "ruvex-bench-hostile-spins-results";
  std::uint64_t derivations = 0;
  int run = 0;
  for (auto _ : state) {
    fs::remove_all(results);
    const std::string folder = (results / ("20261219-120000-" + std::to_string(100 + run++) + "-spnk")).string();
    const std::uint64_t before = Ruvex::Excel::Crypto::PasswordKeyDerivation::Count();
    Ruvex::UseCase::BookComparisonRunner::RunSettings settings;
    settings.PasswordA = kSpinPassword;
    if (both) settings.PasswordB = kSpinPassword;
    const auto result = Ruvex::UseCase::BookComparisonRunner::Run(
        a, b, Ruvex::Core::Comparison::ComparisonOptions(), folder, Ruvex::Excel::PaintColors::Default(), settings);
    benchmark::DoNotOptimize(result.OutputPaths.size());
    derivations += Ruvex::Excel::Crypto::PasswordKeyDerivation::Count() - before;
  }
  fs::remove_all(results);
  state.counters["derivations"] =
      benchmark::Counter(static_cast<double>(derivations), benchmark::Counter::kAvgIterations);
}

void BM_AgileTenMillionSpinsOneBook(benchmark::State& state) { CompareProtected(state, false); }
void BM_AgileTenMillionSpinsBothBooks(benchmark::State& state) { CompareProtected(state, true); }
// ---- Whole runs -------------------------------------------------------------

void Run(benchmark::State& state, std::vector<std::string> arguments) {
  const TimedProgram::TemporaryHome home("ruvex-hostile-run");
  const char* chosen = ::getenv("RUVEX_BENCH_PROGRAM");
  const TimedProgram::Request request{
      .Program = chosen ? chosen : RUVEX_CLI_PATH, .Arguments = std::move(arguments), .Home = home.Path};
  for (auto _ : state) {
    fs::remove_all(home.Path / "data");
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

// 200 sheets that hold A1 (`value`) and XFD1048576 (the sheet's number) only.
std::string CornerBook(const std::string& name, int value) {
  return Made(name, [value](Ruvex::Excel::Formats::ZipSink& sink) {
    constexpr int kSheets = 200;
    std::vector<std::pair<std::string, std::string>> sheets;
    for (int i = 1; i <= kSheets; ++i) {
      sheets.push_back({"S" + std::to_string(i), "<sheetData><row r=\"1\"><c r=\"A1\"><v>" + std::to_string(value) +
                                                     "</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>" +
                                                     std::to_string(i) + "</v></c></row></sheetData>"});
    }
    Ruvex::Excel::Formats::ZipWriter zip(sink);
    WriteParts(zip, T::MinimalPackage(sheets));
    zip.Finish();
  });
}

void BM_CornerSheets200(benchmark::State& state) {
  Run(state, {CornerBook("corners-a", 1), CornerBook("corners-b", 2), "--no-output-files"});
}

void BM_CornerSheets200Painted(benchmark::State& state) {
  Run(state, {CornerBook("corners-a", 1), CornerBook("corners-b", 2)});
}

void BM_MillionHyperlinksPainted(benchmark::State& state) {
  Run(state, {Made("hyperlinks", [](Ruvex::Excel::Formats::ZipSink& sink) { MakeHyperlinks(sink, false); }),
              Made("hyperlinks-b", [](Ruvex::Excel::Formats::ZipSink& sink) { MakeHyperlinks(sink, true); })});
}

// ---- Memory bombs at the default budget ---------------------------------------

// 1.5 GB of tiny shared strings that no cell names (some 27 MB on disk).
void BM_UnreferencedSharedStrings1500MB(benchmark::State& state) {
  Read(state, MadeFromBytes("unreferenced-strings-1500m", [] {
         return T::PackageWithDeflatedPart(T::MinimalPackage({{"Sheet1", ""}}), "xl/sharedStrings.xml",
                                           T::TinySharedStrings(1'500'000'000ull / 13));
       }));
}

// 1 GB of <c><v>1</v></c>: 4,096 rows of 16,384 cells.
void BM_NumberCells1GB(benchmark::State& state) {
  Read(state, MadeFromBytes("number-cells-1g", [] { return T::PackageWithDeflatedSheet(T::WideRowsWorksheet(4096)); }));
}

}  // namespace

BENCHMARK(BM_AgileTenMillionSpinsOneBook)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AgileTenMillionSpinsBothBooks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipBombTrueSize)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipBombDeclaring4096)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartTagOfDeclarations)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartTagOfAttributes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TinySharedStrings10GB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TinySharedStrings200MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WideRows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MillionHyperlinks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MillionRowsTwentyColumns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CornerSheets200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CornerSheets200Painted)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MillionHyperlinksPainted)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_UnreferencedSharedStrings1500MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NumberCells1GB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
