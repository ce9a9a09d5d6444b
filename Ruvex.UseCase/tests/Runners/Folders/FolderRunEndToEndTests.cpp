/*
 * Runs one whole folder comparison on the fixture folders with the default pair step, then checks
 * both the returned pairs and the files left in the output folder. A broken workbook on side A
 * must become an error on its own pair, while the pairs after it are still compared.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using Ruvex::UseCase::FolderComparisonRunner;
using Ruvex::UseCase::TreeComparisonRunner;
using Ruvex::UseCase::Testing::TempFolder;

namespace {

std::string EndToEndFixture(const char* path) { return std::string(RUVEX_FIXTURES_DIR) + "/" + path; }

}  // namespace

TEST(FolderRunEndToEnd, ComparesPaintsAndKeepsGoingPastAnUnreadableFile) {
  // The error text checked below is the English one, so the language is set before the run.
  Ruvex::Localization::Loc::SetLanguage("en");
  TempFolder dir;
  // The last part of this name, "bcd9", returns as the tag in the names of the output files.
  const std::string out = dir / "20260102-030405-006-bcd9";
  const auto context = FolderComparisonRunner::Prepare(EndToEndFixture("folders/A"), EndToEndFixture("folders/B"), {});
  const auto result = FolderComparisonRunner::Execute(context.get(), &context->AutoPairing, out,
                                                      {.Colors = &Ruvex::Excel::PaintColors::Default()});
  // The checks below index up to pair 4, so a shorter list has to stop the test here.
  ASSERT_EQ(result.Comparison.BookPairs.size(), 5u);
  const auto& pairs = *result.Comparison.BookPairs;
  ASSERT_TRUE(pairs[0].Comparison);  // Book.xlsx: one changed cell
  EXPECT_TRUE(pairs[0].HasCertainDiff());
  ASSERT_TRUE(pairs[1].Error);  // Broken.xlsx on A is no workbook
  EXPECT_TRUE(pairs[1].Error->starts_with("Could not read A: ")) << *pairs[1].Error;
  ASSERT_TRUE(pairs[4].Comparison);  // Same.xlsx
  EXPECT_FALSE(pairs[4].HasCertainDiff());
  EXPECT_TRUE(fs::exists(out + "/【A】A/【bcd9】【A-1】Book.xlsx"));
  EXPECT_TRUE(fs::exists(out + "/【B】B/【bcd9】【B-1】Book.xlsx"));
  EXPECT_TRUE(fs::exists(out + "/【A】A/【bcd9】【A-2】Broken.xlsx"));  // plain copies of the unread pair
  EXPECT_TRUE(fs::exists(out + "/【B】B/【bcd9】【B-2】Broken.xlsx"));
  ASSERT_TRUE(result.ReportPath);
  EXPECT_TRUE(fs::exists(*result.ReportPath));
  // Input files are never written to.
  EXPECT_EQ(fs::file_size(EndToEndFixture("folders/A/Broken.xlsx")), 22u);
}
