// The whole text of folder and folder-tree runs, built from the samples.

#include <gtest/gtest.h>

#include <filesystem>

#include "ruvex/tests/CliTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Ruvex::Cli::Testing::CliSandbox;
using Ruvex::Cli::Testing::RunCli;

// A: archive (A only), budget (2024), same, sub/plan (2025)
// B: budget (2025), same, forecast (B only), sub/plan (2024), extra/notes (B only folder)
void MakeSampleFolders(const CliSandbox& sandbox) {
  const std::string samples = std::string(RUVEX_SOURCE_DIR) + "/samples/";
  const auto put = [&](const char* sample, const std::string& target) {
    fs::create_directories(fs::path(sandbox / target).parent_path());
    fs::copy_file(samples + sample, sandbox / target);
  };
  put("budget-2024.xlsx", "A/archive.xlsx");
  put("budget-2024.xlsx", "A/budget.xlsx");
  put("budget-2024.xlsx", "A/same.xlsx");
  put("budget-2025.xlsx", "A/sub/plan.xlsx");
  put("budget-2025.xlsx", "B/budget.xlsx");
  put("budget-2024.xlsx", "B/same.xlsx");
  put("budget-2025.xlsx", "B/forecast.xlsx");
  put("budget-2024.xlsx", "B/sub/plan.xlsx");
  put("budget-2024.xlsx", "B/extra/notes.xlsx");
}

const char* const kBudgetDetails =
    "Book  A:[budget.xlsx]  B:[budget.xlsx]  {differs}\n"
    "  Sheet  A:[Budget]  B:[Budget]  {differs}\n"
    "    Row  A:(3|4)  B:4  {B only}\n"
    "    Row  A:6  B:(6|7)  {A only}\n"
    "    Cell  A:D2='1200'  B:D2='1250'  {differs}\n"
    "    Cell  A:E2='1200'  B:E2='1250'  {differs}\n"
    "\n"
    "  Sheet  A:(none)  B:[Forecast]  {B only}\n";

// Every line of `text` indented by `spaces`; empty lines stay empty.
std::string IndentedReport(const std::string& text, int spaces) {
  std::string out, line;
  for (const char c : text) {
    line += c;
    if (c != '\n') continue;
    out += (line == "\n" ? "" : std::string(spaces, ' ')) + line;
    line.clear();
  }
  return out;
}

std::string TreeBody(bool listEveryFile) {
  return "Folder  A:[./]  B:[./]  {differs}\n"
         "  Book  A:[archive.xlsx]  B:(none)  {A only}\n"
         "\n" +
         IndentedReport(kBudgetDetails, 2) + "\n" +
         (listEveryFile ? "  Book  A:[same.xlsx]  B:[same.xlsx]  {identical}\n\n" : "") +
         "  Book  A:(none)  B:[forecast.xlsx]  {B only}\n"
         "\n"
         "Folder  A:[./sub]  B:[./sub]  {differs}\n"
         "  Book  A:[plan.xlsx]  B:[plan.xlsx]  {differs}\n"
         "    Sheet  A:[Budget]  B:[Budget]  {differs}\n"
         "      Row  A:4  B:(3|4)  {A only}\n"
         "      Row  A:(6|7)  B:6  {B only}\n"
         "      Cell  A:D2='1250'  B:D2='1200'  {differs}\n"
         "      Cell  A:E2='1250'  B:E2='1200'  {differs}\n"
         "\n"
         "    Sheet  A:[Forecast]  B:(none)  {A only}\n"
         "\n"
         "Folder  A:(none)  B:[./extra]  {B only}\n"
         "  Book  A:(no folder)  B:[notes.xlsx]  {B only}\n";
}

// The one result folder the run made under the work root.
fs::path OnlyResultFolder(const CliSandbox& sandbox) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(sandbox.WorkRoot()))
    if (entry.is_directory() && entry.path().filename() != "logs") found.push_back(entry.path());
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? fs::path() : found.front();
}

}  // namespace

TEST(FolderReport, FolderRunPrintsThePathsAndTheTopLevelReport) {
  CliSandbox sandbox;
  MakeSampleFolders(sandbox);
  const auto a = sandbox / "A", b = sandbox / "B";
  auto run = RunCli(sandbox, {a, b, "--no-output-files"}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "A: " + a + "\nB: " + b +
                         "\n\n"
                         "Folder comparison result: {differs}\n"
                         "\n"
                         "Book  A:[archive.xlsx]  B:(none)  {A only}\n"
                         "\n" +
                         std::string(kBudgetDetails) +
                         "\n"
                         "Book  A:(none)  B:[forecast.xlsx]  {B only}\n");
  EXPECT_EQ(run.Err, "");

  run = RunCli(sandbox, {a, b, "--no-output-files", "--name-status", "--exit-code"}, "en");
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Out, "Book  A:[" + a + "/archive.xlsx]  B:(none)  {A only}\n" + "Book  A:[" + a + "/budget.xlsx]  B:[" +
                         b + "/budget.xlsx]  {differs}\n" + "Book  A:(none)  B:[" + b + "/forecast.xlsx]  {B only}\n");
}

TEST(FolderReport, TreeRunPrintsEveryFolderWithDifferencesAndTheOutputs) {
  CliSandbox sandbox;
  MakeSampleFolders(sandbox);
  const auto a = sandbox / "A", b = sandbox / "B";
  auto run = RunCli(sandbox, {"-r", a, b}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  const auto folder = OnlyResultFolder(sandbox);
  const auto id = folder.filename().string().substr(folder.filename().string().size() - 4);
  EXPECT_EQ(run.Out, "A: " + a + "\nB: " + b +
                         "\n\n"
                         "Folder tree comparison result: {differs}\n"
                         "\n" +
                         TreeBody(false) +
                         "\n"
                         "Comparison ID: " +
                         id +
                         "\n"
                         "Highlighted folders:\n"
                         "  A: " +
                         (folder / "【A1】A").string() +
                         "\n"
                         "  B: " +
                         (folder / "【B1】B").string() +
                         "\n"
                         "Comparison report:\n"
                         "  " +
                         (folder / ("【" + id + "】report.xlsx")).string() + "\n");

  run = RunCli(sandbox, {"-r", a, b, "--no-output-files", "--name-status", "--show-all-pairs"}, "en");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "Book  A:[" + a + "/archive.xlsx]  B:(none)  {A only}\n" + "Book  A:[" + a + "/budget.xlsx]  B:[" +
                         b + "/budget.xlsx]  {differs}\n" + "Book  A:[" + a + "/same.xlsx]  B:[" + b +
                         "/same.xlsx]  {identical}\n" + "Book  A:(none)  B:[" + b + "/forecast.xlsx]  {B only}\n" +
                         "Book  A:[" + a + "/sub/plan.xlsx]  B:[" + b + "/sub/plan.xlsx]  {differs}\n" +
                         "Book  A:(no folder)  B:[" + b + "/extra/notes.xlsx]  {B only}\n");
}

TEST(FolderReport, GitDirectoryDiffListsEveryFileUnderRelativeRoots) {
  CliSandbox sandbox;
  MakeSampleFolders(sandbox);
  const auto a = sandbox / "A", b = sandbox / "B";
  auto run = RunCli(sandbox, {"git", a, b, "--no-output-files"}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "Folder tree comparison result: {differs}\n\n" + TreeBody(true));

  // With outputs, the header names the result folder; nothing follows the report.
  run = RunCli(sandbox, {"git", a, b}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "Folder tree comparison result: {differs}  " + OnlyResultFolder(sandbox).string() + "\n\n" +
                         TreeBody(true));

  run = RunCli(sandbox, {"git", a, b, "--name-status", "--no-output-files"}, "en");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out,
            "Book  A:[./archive.xlsx]  B:(none)  {A only}\n"
            "Book  A:[./budget.xlsx]  B:[./budget.xlsx]  {differs}\n"
            "Book  A:[./same.xlsx]  B:[./same.xlsx]  {identical}\n"
            "Book  A:(none)  B:[./forecast.xlsx]  {B only}\n"
            "Book  A:[./sub/plan.xlsx]  B:[./sub/plan.xlsx]  {differs}\n"
            "Book  A:(no folder)  B:[./extra/notes.xlsx]  {B only}\n");
}

TEST(FolderReport, UnreadableBookIsNamedBySideAndBooksWithoutDetailsStayCompact) {
  CliSandbox sandbox;
  const std::string sample = std::string(RUVEX_SOURCE_DIR) + "/samples/budget-2024.xlsx";
  sandbox.WriteFile("C/bad.xlsx", "not a workbook");
  fs::create_directories(sandbox / "D");
  fs::copy_file(sample, sandbox / "D/bad.xlsx");
  fs::copy_file(sample, sandbox / "C/ok.xlsx");
  fs::copy_file(sample, sandbox / "D/ok.xlsx");
  const auto c = sandbox / "C", d = sandbox / "D";
  auto run = RunCli(sandbox, {c, d, "--no-output-files"}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "A: " + c + "\nB: " + d +
                         "\n\n"
                         "Folder comparison result: {differs?}\n"
                         "\n"
                         "Book  A:[bad.xlsx]  B:[bad.xlsx]  {differs?}  Could not read A: Not an Excel workbook\n");

  run = RunCli(sandbox, {"git", c, d, "--no-output-files"}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "Folder tree comparison result: {differs?}\n"
            "\n"
            "Folder  A:[./]  B:[./]  {differs?}\n"
            "  Book  A:[bad.xlsx]  B:[bad.xlsx]  {differs?}  Could not read A: Not an Excel workbook\n"
            "  Book  A:[ok.xlsx]  B:[ok.xlsx]  {identical}\n");
}
