#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ruvex/GitCommand.h"
#include "ruvex/tests/CliTestSupport.h"

using Ruvex::Cli::GitCommand;
using Ruvex::Cli::Testing::CliSandbox;
using Ruvex::Cli::Testing::RunCli;

namespace {
const std::string kGitUsageHint =
    "The command syntax and the default exit code changed in v2.0.0. Run ruvex --help for usage.\n";
}

TEST(GitCommand, OneSidedAndUnmergedPathsPrintOneLineAndCompareNothing) {
  CliSandbox sandbox;
  auto run = RunCli(sandbox, {"git", "dir/new.xlsx", "/dev/null", ".", ".", "/tmp/x", "abc", "100644"}, "en");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out, "Book  A:(none)  B:[dir/new.xlsx]  {B only}\n");
  run = RunCli(sandbox, {"git", "old.xlsx", "/tmp/x", "abc", "100644", "NUL", ".", "."}, "en");
  EXPECT_EQ(run.Out, "Book  A:[old.xlsx]  B:(none)  {A only}\n");
  run = RunCli(sandbox, {"git", "both.xlsx"}, "en");
  EXPECT_EQ(run.Out, "Book  A:[both.xlsx]  B:[both.xlsx]  {unmerged}\n");
  // A difftool call without a merged path shows the file name only.
  run = RunCli(sandbox, {"git", "/dev/null", "/tmp/git-xyz/right.xlsx"}, "en");
  EXPECT_EQ(run.Out, "Book  A:(none)  B:[right.xlsx]  {B only}\n");
  EXPECT_TRUE(run.Err.empty());
  EXPECT_FALSE(std::filesystem::exists(sandbox.WorkRoot()));
}

TEST(GitCommand, RefusedCalls) {
  CliSandbox sandbox;
  ::unsetenv("LOCAL");
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"git"}, std::vector<std::string>{"git", "1", "2", "3", "4"}}) {
    const auto run = RunCli(sandbox, words, "en");
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "Invalid arguments for ruvex git. Call it as a Git external diff driver (command = ruvex git) or from "
              "difftool (cmd = ruvex git \"$LOCAL\" \"$REMOTE\" \"$MERGED\").\n" +
                  kGitUsageHint);
  }
  sandbox.WriteFile("f.xlsx", "x");
  std::filesystem::create_directories(sandbox / "d");
  const auto run = RunCli(sandbox, {"git", sandbox / "d", sandbox / "f.xlsx"}, "en");
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Err, "A and B must both be Excel files (.xlsx, .xlsm, .xls, .xltx, .xltm, .xlt) or both be folders.\n");
}

TEST(GitCommand, FileNames) {
  EXPECT_EQ(GitCommand::FileName("a/b\\c.xlsx"), "c.xlsx");
  EXPECT_EQ(GitCommand::FileName("c.xlsx"), "c.xlsx");
}

TEST(GitCommand, NamesOfRenamesAndDifftoolCalls) {
  using Ruvex::Cli::GitInvocation;
  using Ruvex::Cli::GitInvocationKind;
  using Ruvex::Core::Comparison::TwoWayNaming;
  GitInvocation moved{GitInvocationKind::Renamed, "old/a.xlsx", "new/a.xlsx", "/t/1", "/t/2", true};
  EXPECT_EQ(GitCommand::Names(moved),
            std::make_tuple(std::string("old/a.xlsx"), std::string("new/a.xlsx"), TwoWayNaming::PathDiffers));
  moved.NewPath = "old/b.xlsx";
  EXPECT_EQ(std::get<2>(GitCommand::Names(moved)), TwoWayNaming::NameDiffers);
  moved.NewPath = "old/a.xlsx";
  EXPECT_EQ(std::get<2>(GitCommand::Names(moved)), TwoWayNaming::Same);

  GitInvocation tool{
      GitInvocationKind::Difftool, "/t/r/book.xlsx", std::nullopt, "/t/l/book.xlsx", "/t/r/book.xlsx", false};
  EXPECT_EQ(GitCommand::Names(tool),
            std::make_tuple(std::string("book.xlsx"), std::string("book.xlsx"), TwoWayNaming::Same));
  tool.NewFile = "dir/other.xlsx";
  EXPECT_EQ(GitCommand::Names(tool),
            std::make_tuple(std::string("book.xlsx"), std::string("dir/other.xlsx"), TwoWayNaming::NameDiffers));
}

TEST(GitCommand, RootRelativePaths) {
  EXPECT_EQ(GitCommand::RootRelative("/tmp/left/sub/b.xlsx", "/tmp/left", "/tmp/right"), "./sub/b.xlsx");
  EXPECT_EQ(GitCommand::RootRelative("/tmp/RIGHT/b.xlsx", "/tmp/left", "/tmp/right"), "./b.xlsx");
  EXPECT_EQ(GitCommand::RootRelative("/tmp/left", "/tmp/left/", "/tmp/right"), "./");
  EXPECT_EQ(GitCommand::RootRelative("/elsewhere/b.xlsx", "/tmp/left", "/tmp/right"), "/elsewhere/b.xlsx");
  EXPECT_EQ(GitCommand::RootRelative("C:\\t\\l\\s\\b.xlsx", "C:\\t\\l", "C:\\t\\r"), ".\\s\\b.xlsx");
}

TEST(GitCommand, ModifiedWorkbookPrintsTheGitLineAndDetails) {
  CliSandbox sandbox;
  const std::string source(RUVEX_SOURCE_DIR);
  auto run = RunCli(sandbox,
                    {"git", "budget.xlsx", source + "/samples/budget-2024.xlsx", "abc", "100644",
                     source + "/samples/budget-2025.xlsx", "def", "100644", "--no-output-files"},
                    "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out.rfind("Book  A:[budget.xlsx]  B:[budget.xlsx]  {differs}\n  Sheet  A:[Budget]  B:[Budget]", 0), 0u)
      << run.Out;
  EXPECT_FALSE(std::filesystem::exists(sandbox.WorkRoot()));

  run = RunCli(sandbox,
               {"git", "budget.xlsx", source + "/samples/budget-2024.xlsx", "abc", "100644",
                source + "/samples/budget-2025.xlsx", "def", "100644", "--name-status"},
               "en");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out.find('\n'), run.Out.size() - 1) << run.Out;
  EXPECT_NE(run.Out.find("{differs}  " + sandbox.WorkRoot() + "/"), std::string::npos) << run.Out;

  sandbox.WriteFile("broken.xlsx", "not a workbook");
  sandbox.WriteFile("broken2.xlsx", "not one either");
  run = RunCli(sandbox,
               {"git", "b.xlsx", sandbox / "broken.xlsx", "abc", "100644", sandbox / "broken2.xlsx", "def", "100644",
                "--no-output-files"},
               "en");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(run.Out,
            "Book  A:[b.xlsx]  B:[b.xlsx]  {differs?}  Could not read A: Not an Excel workbook  "
            "Could not read B: Not an Excel workbook\n");
  // One side missing: only that side is named.
  run = RunCli(sandbox,
               {"git", "b.xlsx", source + "/samples/budget-2024.xlsx", "abc", "100644", sandbox / "gone.xlsx", "def",
                "100644", "--no-output-files"},
               "en");
  EXPECT_EQ(run.Out, "Book  A:[b.xlsx]  B:[b.xlsx]  {differs?}  Could not read B: The file was not found\n");
  EXPECT_EQ(run.Err, "");
}

TEST(GitCommand, DirectoryDiffComparesBothFoldersAsTrees) {
  namespace fs = std::filesystem;
  CliSandbox sandbox;
  const std::string source(RUVEX_SOURCE_DIR);
  for (const char* side : {"left/sub", "right/sub"}) fs::create_directories(sandbox / side);
  fs::copy_file(source + "/samples/budget-2024.xlsx", sandbox / "left/sub/budget.xlsx");
  fs::copy_file(source + "/samples/budget-2025.xlsx", sandbox / "right/sub/budget.xlsx");
  fs::copy_file(source + "/samples/budget-2024.xlsx", sandbox / "left/gone.xlsx");
  auto run = RunCli(sandbox, {"git", sandbox / "left", sandbox / "right", "--no-output-files"}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("budget.xlsx"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("gone.xlsx"), std::string::npos) << run.Out;
  EXPECT_FALSE(fs::exists(sandbox.WorkRoot()));

  run = RunCli(sandbox, {"git", sandbox / "left", sandbox / "right"}, "en");
  EXPECT_EQ(run.Code, 0) << run.Err;
  ASSERT_TRUE(fs::is_directory(sandbox.WorkRoot()));
  int records = 0;
  for (const auto& entry : fs::directory_iterator(sandbox.WorkRoot()))
    records += fs::exists(entry.path() / "session.json") ? 1 : 0;
  EXPECT_EQ(records, 1);

  run = RunCli(sandbox, {"git", sandbox / "left", sandbox / "left"}, "en");
  EXPECT_EQ(run.Code, 0);
  EXPECT_FALSE(run.Err.empty());
}
