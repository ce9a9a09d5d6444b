// A whole two-way book run on two threads: read both workbooks, compare,
// paint both copies and write the report, on a 100,000 x 20 pair with 1% of
// cells changed, rows inserted and deleted and a block of rows moved. The
// workbooks are written here with the project's zip writer.
// Counters: the peak resident memory of one run in a fresh process (forked).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <tbb/global_control.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "BenchSheets.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.UseCase/BookComparisonRunner.h"

namespace {

namespace fs = std::filesystem;
using Ruvex::Excel::Formats::TemporaryFileSink;
using Ruvex::Excel::Formats::ZipWriter;

constexpr int kRunRows = 100000;
constexpr int kRunColumns = 20;

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

void WriteBook(const fs::path& path, const std::vector<BenchSheets::Row>& rows) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  TemporaryFileSink sink(path.parent_path().string());
  ZipWriter zip(sink);
  zip.AddEntry("[Content_Types].xml",
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
  zip.AddEntry("_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                  "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  zip.AddEntry("xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                      "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  zip.AddEntry("xl/_rels/workbook.xml.rels",
               "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                   "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
                   "/styles\" Target=\"styles.xml\"/></Relationships>");
  zip.AddEntry("xl/styles.xml",
               "<styleSheet xmlns=\"" + main + "\"><fonts count=\"1\"><font><sz val=\"11\"/></font></fonts><fills "
               "count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
               "</fill></fills><borders count=\"1\"><border/></borders><cellXfs count=\"1\"><xf fontId=\"0\"/>"
               "</cellXfs></styleSheet>");
  zip.BeginEntry("xl/worksheets/sheet1.xml");
  zip.Write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + main +
            "\"><sheetData>");
  std::string line;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    line = "<row r=\"" + std::to_string(r + 1) + "\">";
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const std::string& value = rows[r][c];
      const std::string address = Ruvex::Core::Model::A1::ToAddress(r, c);
      const bool number = !value.empty() && value.find_first_not_of("0123456789.") == std::string::npos;
      if (number) line += "<c r=\"" + address + "\"><v>" + value + "</v></c>";
      else line += "<c r=\"" + address + "\" t=\"inlineStr\"><is><t>" + XmlEscaped(value) + "</t></is></c>";
    }
    line += "</row>";
    zip.Write(line);
  }
  zip.Write("</sheetData></worksheet>");
  zip.EndEntry();
  zip.Finish();
  sink.Commit(path.string());
}

std::pair<std::string, std::string> MakePair() {
  const fs::path folder = fs::temp_directory_path() / "ruvex-book-run-bench-v1";
  const fs::path a = folder / "a.xlsx", b = folder / "b.xlsx";
  if (fs::exists(a) && fs::exists(b)) return {a.string(), b.string()};
  fs::create_directories(folder);
  std::mt19937_64 random(42);
  std::vector<BenchSheets::Row> rows;
  rows.reserve(kRunRows);
  for (int r = 0; r < kRunRows; ++r) rows.push_back(BenchSheets::MakeRow(random, r, kRunColumns));
  const auto edited = BenchSheets::Edit(random, rows, kRunColumns, BenchSheets::Edits{}, kRunRows);
  WriteBook(a, rows);
  WriteBook(b, edited);
  return {a.string(), b.string()};
}

void RunOnce(const std::string& a, const std::string& b, const fs::path& outputDir) {
  fs::remove_all(outputDir);
  const Ruvex::Core::Comparison::ComparisonOptions options;
  const auto ctx = Ruvex::UseCase::BookComparisonRunner::Prepare(a, b, options);
  Ruvex::UseCase::BookComparisonRunner::ExecuteSettings settings;
  settings.ResetPaintedViews = true;
  Ruvex::UseCase::BookComparisonRunner::Execute(ctx, ctx.AutoPairing, outputDir.string(),
                                                Ruvex::Excel::PaintColors::Default(), settings);
}

double PeakMemoryOfOneRun(const std::string& a, const std::string& b, const fs::path& outputDir) {
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
      RunOnce(a, b, outputDir);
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

void BM_WholeBookRun(benchmark::State& state) {
  const auto [a, b] = MakePair();
  // The runner takes only result-folder names (<time>-<comparison ID>).
  std::string parent = (fs::temp_directory_path() / "ruvex-book-run-out-XXXXXX").string();
  if (!::mkdtemp(parent.data())) throw std::runtime_error("mkdtemp failed");
  const fs::path outputDir = fs::path(parent) / "20260101-000000-000-b4kz";
  const double peak = PeakMemoryOfOneRun(a, b, outputDir);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 2);
  for (auto _ : state) RunOnce(a, b, outputDir);
  fs::remove_all(parent);
  state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_WholeBookRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
