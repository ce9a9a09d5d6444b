// Password-protected workbooks: no password can be given on the command line.

#include <gtest/gtest.h>

#include <filesystem>

#include "ruvex/tests/CliTestSupport.h"

using Ruvex::Cli::Testing::CliSandbox;
using Ruvex::Cli::Testing::RunCli;

TEST(ProtectedWorkbook, RefusedByCompareReadAsUnreadByGitAndFolders) {
  namespace fs = std::filesystem;
  CliSandbox sandbox;
  const std::string protectedBook = std::string(RUVEX_FIXTURES_DIR) + "/protected.xlsx";
  const std::string sample = std::string(RUVEX_SOURCE_DIR) + "/samples/budget-2024.xlsx";

  auto run = RunCli(sandbox, {protectedBook, sample}, "en");
  // A direct comparison stops with code 2 and an empty standard output, unlike the git and folder
  // runs below, which report the book and go on.
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "The CLI cannot compare password-protected workbooks (use the GUI): " + protectedBook + "\n");

  // The words after "git" follow Git's external diff order: path, then file, hash and mode of the
  // old side, then the same three of the new side. The path is the name shown for both sides.
  run = RunCli(sandbox, {"git", "budget.xlsx", protectedBook, "abc", "100644", sample, "def", "100644"}, "en");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(
      run.Out,
      "Book  A:[budget.xlsx]  B:[budget.xlsx]  {differs?}  Could not read A: The workbook is password-protected\n");
  EXPECT_EQ(run.Err, "");

  fs::create_directories(sandbox / "A");
  fs::create_directories(sandbox / "B");
  // Both copies get the same name so that the two folders pair them as one book.
  fs::copy_file(protectedBook, sandbox / "A/budget.xlsx");
  fs::copy_file(sample, sandbox / "B/budget.xlsx");
  run = RunCli(sandbox, {sandbox / "A", sandbox / "B", "--no-output-files", "--name-status", "--exit-code"}, "en");
  // With --exit-code a side that could not be read counts as a difference.
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Out, "Book  A:[" + (sandbox / "A") + "/budget.xlsx]  B:[" + (sandbox / "B") +
                         "/budget.xlsx]  {differs?}  Could not read A: The workbook is password-protected\n");
}
