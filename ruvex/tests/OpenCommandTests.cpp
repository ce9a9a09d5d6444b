/*
 * Runs "open" through RunCli on small hand-made result folders and checks the exit code, the texts
 * and the paths collected in Opened. MakeResultFolder writes under "work/", the same place the
 * tests read back through WorkRoot(), and its record flag decides whether a folder counts as a
 * recorded result. The last test also calls OpenCommand's listing functions directly and saves a
 * real session record, because there the outputs lie outside the work root.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "ruvex/OpenCommand.h"
#include "ruvex/tests/CliTestSupport.h"

using Ruvex::Cli::OpenCommand;
using Ruvex::Cli::Testing::CliSandbox;
using Ruvex::Cli::Testing::RunCli;

namespace {

// The last four characters of a folder name are its comparison ID, which the tests pass separately
// to MakeResultFolder. As plain text the older name sorts before the newer one.
const std::string kOlderResult = "20250101-090000-000-3kq9";
const std::string kNewerResult = "20250102-090000-000-b7m2";

// A result folder with painted copies, a report and (when asked) a session record.
void MakeResultFolder(const CliSandbox& sandbox, const std::string& folder, const std::string& id, bool record,
                      bool outputs = true) {
  const auto dir = "work/" + folder + "/";
  if (outputs) {
    // B is written before A, so creation order cannot account for a list that has A first.
    sandbox.WriteFile(dir + "【" + id + "】【B】book.xlsx", "b");
    sandbox.WriteFile(dir + "【" + id + "】【A】book.xlsx", "a");
    sandbox.WriteFile(dir + "【" + id + "】report.xlsx", "r");
    // This name and the next carry the ID mark, and run.sh the side mark too, so the extension is
    // what sets them apart from the workbooks.
    sandbox.WriteFile(dir + "【" + id + "】notes.txt", "never opened");
    sandbox.WriteFile(dir + "【" + id + "】【A】run.sh", "never opened");
  }
  if (record) sandbox.WriteFile(dir + "session.json", "{}");
}

}  // namespace

TEST(OpenCommand, OpensTheLatestRecordedResultAOnlyBeforeB) {
  CliSandbox sandbox;
  MakeResultFolder(sandbox, kOlderResult, "3kq9", true);
  // The newer folder has outputs but no session.json, so a plain "open" must pass over it and take
  // the older one.
  MakeResultFolder(sandbox, kNewerResult, "b7m2", false);
  const auto run = RunCli(sandbox, {"open"}, "en");
  EXPECT_EQ(run.Code, 0);
  const auto dir = sandbox.WorkRoot() + "/" + kOlderResult + "/";
  const std::vector<std::string> expected{dir + "【3kq9】【A】book.xlsx", dir + "【3kq9】【B】book.xlsx",
                                          dir + "【3kq9】report.xlsx"};
  EXPECT_EQ(run.Opened, expected);
  EXPECT_EQ(run.Out, "Opening: " + expected[0] + "\nOpening: " + expected[1] + "\nOpening: " + expected[2] + "\n");
}

TEST(OpenCommand, ByIdFolderNameAndPath) {
  CliSandbox sandbox;
  MakeResultFolder(sandbox, kOlderResult, "3kq9", true);
  MakeResultFolder(sandbox, kNewerResult, "b7m2", true);
  // The newer result is recorded here too, so a target that was ignored in favour of the latest
  // result would fail the check.
  for (const std::string& target : {std::string("3kq9"), kOlderResult, sandbox.WorkRoot() + "/" + kOlderResult}) {
    const auto run = RunCli(sandbox, {"open", target, "--report"}, "en");
    EXPECT_EQ(run.Code, 0) << target;
    EXPECT_EQ(run.Opened, std::vector<std::string>{sandbox.WorkRoot() + "/" + kOlderResult + "/【3kq9】report.xlsx"});
  }
  // A folder holding result folders: the newest one.
  auto run = RunCli(sandbox, {"open", sandbox.WorkRoot(), "--books"}, "en");
  ASSERT_EQ(run.Opened.size(), 2u);
  EXPECT_NE(run.Opened[0].find(kNewerResult), std::string::npos);
}

TEST(OpenCommand, Refusals) {
  CliSandbox sandbox;
  auto run = RunCli(sandbox, {"open"}, "en");
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Err, "No comparison result to open.\n");
  run = RunCli(sandbox, {"open", "a", "b"}, "en");
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Err.rfind("ruvex open takes at most one argument (a comparison ID or a folder).\n", 0), 0u);
  // A record without outputs: the ID 3kq9 can be resolved, but there is nothing to open, which has
  // a message of its own below.
  MakeResultFolder(sandbox, kOlderResult, "3kq9", true, false);
  // A longer ID and one with the "-oa" ending of a three-way half must not match the folder of
  // 3kq9.
  for (const char* target : {"3kq9x", "3kq9-oa", "zzzz"}) {
    run = RunCli(sandbox, {"open", target}, "en");
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Err, std::string("The specified comparison result was not found: ") + target + "\n");
  }
  run = RunCli(sandbox, {"open", "3kq9"}, "en");
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Err,
            "The highlighted workbooks and comparison report of comparison ID 3kq9 were not found (they may "
            "have been deleted or moved): " +
                sandbox.WorkRoot() + "/" + kOlderResult + "\n");
  EXPECT_TRUE(run.Opened.empty());
}

TEST(OpenCommand, SettingsDecideWithoutBooksOrReport) {
  CliSandbox sandbox;
  MakeResultFolder(sandbox, kOlderResult, "3kq9", true);
  // The outputs exist, but with both settings off the command succeeds silently and opens nothing.
  Ruvex::Cli::CliRunOverrides off;
  off.ShowPaintedSheets = false;
  off.ShowResultReport = false;
  auto run = RunCli(sandbox, {"open"}, "en", off);
  EXPECT_EQ(run.Code, 0);
  EXPECT_TRUE(run.Out.empty());
  EXPECT_TRUE(run.Opened.empty());
}

TEST(OpenCommand, ThreeWayEntriesAndRecordsPointingElsewhere) {
  CliSandbox sandbox;
  const std::string dir = "out/" + kOlderResult + "/";
  // Written as B, O, A, while the run below must open them as O, A, B.
  for (const char* side : {"B", "O", "A"}) sandbox.WriteFile(dir + "【3kq9】【" + side + "】x.xlsx", "x");
  const auto [painted, report] = OpenCommand::ListOutputs(sandbox / dir);
  const auto three = OpenCommand::SplitThreeWay(painted);
  ASSERT_TRUE(three);
  EXPECT_TRUE(three->O->ends_with("【O】x.xlsx"));
  EXPECT_TRUE(three->A->ends_with("【A】x.xlsx"));
  EXPECT_FALSE(report);

  // The record stayed under the work root; the outputs went to --output.
  Ruvex::UseCase::SessionRecord record;
  record.Id = "3kq9";
  // This is the one path the record holds, and no such file is written. The books must still be
  // found beside it, and --books keeps the absent report out of the run.
  record.ReportPath = sandbox / (dir + "【3kq9】report.xlsx");
  Ruvex::UseCase::SessionRepository(sandbox.WorkRoot()).Save(record, sandbox.WorkRoot() + "/" + kOlderResult);
  EXPECT_TRUE(Ruvex::UseCase::SessionRepository::HasRecipe(sandbox.WorkRoot() + "/" + kOlderResult));
  const auto run = RunCli(sandbox, {"open", "3kq9", "--books"}, "en");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "Opening: " + (sandbox / (dir + "【3kq9】【O】x.xlsx")) +
                         "\nOpening: " + (sandbox / (dir + "【3kq9】【A】x.xlsx")) +
                         "\nOpening: " + (sandbox / (dir + "【3kq9】【B】x.xlsx")) + "\n");
}
