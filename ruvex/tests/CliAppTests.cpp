/*
 * Checks the command line from outside, through whole runs, and some of its static helpers
 * directly. Whole runs go through RunCli with a CliSandbox, and the tests then look at the exit
 * code, standard output, standard error and the state the run leaves behind. Helpers that write
 * text are given a string stream of the test's own. The language stays set after a run, so tests
 * that call such a helper directly choose theirs with Loc::SetLanguage first. Texts are compared
 * literally, so a change of wording, spacing or line ends in a message has to be made here as
 * well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Ruvex.Core/Common/ResultFolder.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "ruvex/CliApp.h"
#include "ruvex/CliUsage.h"
#include "ruvex/tests/CliTestSupport.h"

using Ruvex::Cli::CliApp;
using Ruvex::Cli::CliUsage;
using Ruvex::Cli::Testing::CliSandbox;
using Ruvex::Cli::Testing::RunCli;
using Ruvex::Localization::Loc;

TEST(CliApp, VersionAndHelpInEachLanguage) {
  CliSandbox sandbox;
  auto run = RunCli(sandbox, {"version"});
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "ruvex 2.0.0\n");
  run = RunCli(sandbox, {"--version", "--lang", "zh"});
  EXPECT_EQ(run.Out, "ruvex 2.0.0\n");

  struct Case {
    const char* Lang;
    const char* FirstLine;
  } cases[] = {
      {"en",
       "ruvex - compares two Excel workbooks/folders and writes the differences as text and highlighted workbooks\n"},
      {"ja", "ruvex - 2つの Excel ブック／フォルダを比較し、差分をテキストと着色ブックで出力する\n"},
      {"zh", "ruvex - 比较两个 Excel 工作簿/文件夹，并以文本和着色工作簿输出差异\n"},
  };
  for (const auto& c : cases) {
    run = RunCli(sandbox, {"help", "--lang", c.Lang});
    EXPECT_EQ(run.Code, 0);
    // rfind with position 0 can match only at the very start: it gives 0 when the output begins
    // with the line and npos otherwise. The same idiom serves as a prefix test throughout these
    // tests.
    EXPECT_EQ(run.Out.rfind(c.FirstLine, 0), 0u) << c.Lang;
    EXPECT_EQ(run.Out.back(), '\n');
    EXPECT_TRUE(run.Err.empty());
  }
  run = RunCli(sandbox, {"-h", "--lang", "en"});
  EXPECT_NE(run.Out.find("\nEXIT CODES:\n  0  success (no differences when --exit-code is given)\n"),
            std::string::npos);
  EXPECT_TRUE(run.Out.ends_with("  3  conflicts found (3-way; only with --exit-code)\n"));
}

// The line is refused as a whole, yet the --lang in it still decides the language of the refusal.
// Failures leave standard output empty, so a caller reading a pipe gets no half result.
TEST(CliApp, ParseFailuresGoToStandardErrorInTheRequestedLanguage) {
  CliSandbox sandbox;
  auto run = RunCli(sandbox, {"--bogus", "--lang", "en"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_TRUE(run.Out.empty());
  EXPECT_EQ(run.Err,
            "Unknown option: --bogus\nThe command syntax and the default exit code changed in v2.0.0. Run ruvex --help "
            "for usage.\n");
  // Asking for help does not excuse a malformed line: --output lacks its value, so the run ends
  // with 2 and prints no help.
  run = RunCli(sandbox, {"help", "--output"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_TRUE(run.Out.empty());
  // Without --lang and without settings: the system language (German here) gives English.
  run = RunCli(sandbox, {"--bogus"});
  EXPECT_EQ(run.Err.rfind("Unknown option: --bogus\n", 0), 0u);
  // A settings file decides when there is one.
  sandbox.WriteSettings(R"({"AppLocale":"ja"})");
  run = RunCli(sandbox, {"--bogus"});
  EXPECT_EQ(Loc::Language(), "ja");
  EXPECT_EQ(run.Err.find("Unknown option"), std::string::npos);
  // An unreadable settings file gives Japanese, not the system's language.
  sandbox.WriteSettings("not json");
  RunCli(sandbox, {"version"});
  EXPECT_EQ(Loc::Language(), "ja");
}

// The run takes its root from the override that RunCli passes, and the root stays set after the
// run. The second half asks the settings file instead; the folder named there does not exist,
// which shows that resolving a root does not require it to.
TEST(CliApp, WorkRootIsSetForTheProcess) {
  CliSandbox sandbox;
  RunCli(sandbox, {"version"});
  EXPECT_EQ(Ruvex::UseCase::WorkFolders::Root(), sandbox.WorkRoot());
  sandbox.WriteSettings(R"({"WorkDirBase":"/nowhere/yet"})");
  EXPECT_EQ(Ruvex::UseCase::WorkFolders::ResolveRootFromSettings(), "/nowhere/yet");
}

TEST(CliApp, OutputsSection) {
  Loc::SetLanguage("en");
  std::ostringstream out;
  // With no workbook, report or folder to list, nothing is written, not even the ID. The stream is
  // therefore still empty for the next case and needs no reset.
  CliApp::WriteOutputsSection(out, "3kq9", {}, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(out.str(), "");
  CliApp::WriteOutputsSection(out, "3kq9", {}, std::string("/w/r.xlsx"), std::nullopt, std::nullopt);
  EXPECT_EQ(out.str(), "\nComparison ID: 3kq9\nComparison report:\n  /w/r.xlsx\n");
  out.str("");
  CliApp::WriteOutputsSection(out, "3kq9", {"/w/a.xlsx", "/w/b.xlsx"}, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(out.str(), "\nComparison ID: 3kq9\nHighlighted workbooks:\n  /w/a.xlsx\n  /w/b.xlsx\n");
  out.str("");
  // When the folders of both sides are given they take the place of the single workbooks: /w/a is
  // passed in but does not appear in the expected text.
  CliApp::WriteOutputsSection(out, "3kq9", {"/w/a"}, std::string("/w/r.xlsx"), std::string("/w/A"),
                              std::string("/w/B"));
  EXPECT_EQ(out.str(),
            "\nComparison ID: 3kq9\nHighlighted folders:\n  A: /w/A\n  B: /w/B\nComparison report:\n  /w/r.xlsx\n");
}

TEST(CliApp, LowMemoryPairLabel) {
  Ruvex::Core::Comparison::LowMemoryFallbackEvent event;
  event.SheetA = "S1";
  event.SheetB = "S2";
  EXPECT_EQ(CliApp::LowMemoryPairLabel(event), "[S1] vs [S2]");
  // Each book is a pair of side letter and path. Once set, both go in front of the sheet name, and
  // the path is passed through the display function when there is one.
  event.BookA = std::make_pair(std::string("A"), std::string("/tmp/x.xlsx"));
  event.BookB = std::make_pair(std::string("B"), std::string("/tmp/y.xlsx"));
  const CliApp::DisplayPath display = [](const std::string& p) -> std::optional<std::string> {
    if (p == "/tmp/x.xlsx") return "book.xlsx";
    // No display name for a path means that the path itself is shown, as for /tmp/y.xlsx below.
    return std::nullopt;
  };
  EXPECT_EQ(CliApp::LowMemoryPairLabel(event, display), "A:[book.xlsx] [S1] vs B:[/tmp/y.xlsx] [S2]");
}

TEST(CliApp, ReadNoticesNameBooksAsTheDisplayShowsThem) {
  Loc::SetLanguage("en");
  // The flag of each workbook selects its date system in the text: false prints as 1900, true as
  // 1904. The folder has no display name, so its note reads the same in both outputs and only the
  // line for x_a.xlsx differs.
  const auto diagnostics = Ruvex::Excel::BookReadDiagnostics::Empty()
                               .WithUnreadableFolder("A", "/tmp/git-1/sub")
                               .WithDateSystemMismatch({{"A", "/tmp/x_a.xlsx", false}, {"B", "/w/a.xlsx", true}});
  const CliApp::DisplayPath display = [](const std::string& p) -> std::optional<std::string> {
    if (p == "/tmp/x_a.xlsx") return "dir/a.xlsx";
    return std::nullopt;  // shown as it is
  };
  std::ostringstream shown, plain;
  CliApp::WriteReadDiagnostics(shown, diagnostics, false, display);
  CliApp::WriteReadDiagnostics(plain, diagnostics, false);
  const std::string folders =
      "Note: The contents of the following folders could not be read, so the workbooks on that side were not "
      "compared.\n  A:[/tmp/git-1/sub]\n";
  const std::string dates =
      "Note: The following workbooks use different date systems. The same date is stored with a serial value 1462 "
      "apart, so date cells are reported as differences. If the dates shown in Excel are the same, this is not a real "
      "difference.\n";
  EXPECT_EQ(shown.str(), folders + dates + "  A:[dir/a.xlsx] 1900 date system  B:[/w/a.xlsx] 1904 date system\n");
  EXPECT_EQ(plain.str(), folders + dates + "  A:[/tmp/x_a.xlsx] 1900 date system  B:[/w/a.xlsx] 1904 date system\n");
}

TEST(CliApp, PlanOutputKeepsTheRecordUnderTheWorkRoot) {
  const auto [outputs, record] = CliApp::PlanOutput("/w", "3kq9", std::nullopt);
  // Without an output option one folder serves for both the outputs and the record.
  EXPECT_EQ(outputs, record);
  EXPECT_EQ(Ruvex::Core::Common::ResultFolder::IdOfPath(record), "3kq9");
  EXPECT_EQ(record.rfind("/w/", 0), 0u);
  const auto [elsewhere, record2] = CliApp::PlanOutput("/w", "3kq9", std::string("/out"));
  EXPECT_EQ(std::filesystem::path(elsewhere).parent_path(), "/out");
  // With -o only the parent of the outputs changes. Both folders keep the same name, which carries
  // the ID, so the outputs can be matched to their record.
  EXPECT_EQ(std::filesystem::path(elsewhere).filename(), std::filesystem::path(record2).filename());
}

TEST(CliApp, OutputFolderThatCannotBeMade) {
  CliSandbox sandbox;
  // A regular file stands where a parent folder would be needed, so creation fails whatever rights
  // the user running the test has.
  sandbox.WriteFile("file", "x");
  std::ostringstream err;
  Loc::SetLanguage("en");
  EXPECT_FALSE(CliApp::PrepareOutputOption(sandbox / "file/sub", err));
  EXPECT_EQ(err.str(), "Cannot create the output folder: " + (sandbox / "file/sub") + "\n");
  EXPECT_TRUE(CliApp::PrepareOutputOption(sandbox / "new/deeper", err));
  EXPECT_TRUE(std::filesystem::is_directory(sandbox / "new/deeper"));
}

TEST(CliApp, WithoutAChildTheOutputsOpenOneByOne) {
  // These are references to hooks that outlive the test, and the opener installed below captures a
  // local vector by reference. Both must be put back before the test returns; that is why the
  // checks in between are EXPECT, which carries on after a failure, and not ASSERT, which would
  // return early.
  auto& source = CliApp::ExecutablePathSource();
  auto& opener = CliApp::FallbackOpener();
  const auto savedSource = source;
  const auto savedOpener = opener;
  std::vector<std::string> opened;
  source = [] { return std::nullopt; };
  opener = [&](const std::string& p) { opened.push_back(p); };
  CliApp::SpawnArrangeWindows("/a", std::string("/b"), std::string("/r"));
  // The two-way order puts the report first, then A and B. The three-way call below opens its
  // files in argument order, leaves out the absent one and ends with the report.
  EXPECT_EQ(opened, (std::vector<std::string>{"/r", "/a", "/b"}));
  opened.clear();
  CliApp::SpawnArrangeThreeWay(std::string("/a"), std::string("/o"), std::nullopt, std::string("/r"));
  EXPECT_EQ(opened, (std::vector<std::string>{"/a", "/o", "/r"}));
  opened.clear();
  // A path that is known but cannot be run must lead to the same one-by-one opening as no path at
  // all.
  source = [] { return std::string("/nonexistent/ruvex"); };
  CliApp::SpawnArrangeWindows("/a", std::nullopt, std::nullopt);
  EXPECT_EQ(opened, std::vector<std::string>{"/a"});
  source = savedSource;
  opener = savedOpener;
}

// Two values after --arrange-windows, or another word in front of it, leave the line to the
// ordinary parser, which refuses the option with code 2.
TEST(CliApp, ArrangeChildLinesOfOtherLengthsAreOrdinaryOptions) {
  CliSandbox sandbox;
  auto run = RunCli(sandbox, {"--arrange-windows", "a", "b"}, "en");
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Err.rfind("Unknown option: --arrange-windows\n", 0), 0u);
  run = RunCli(sandbox, {"a", "--arrange-windows", "b", "c"}, "en");
  EXPECT_EQ(run.Code, 2);
}
