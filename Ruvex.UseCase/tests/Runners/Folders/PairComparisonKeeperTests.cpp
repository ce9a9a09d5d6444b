// What a folder run keeps of a pair reads the same to every later reader:
// result text, session snapshot and book report, while it holds far less.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/PairComparisonKeeper.h"
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

using Core::Comparison::BookComparison;

BookComparison::Ptr KeeperFixtureComparison(const std::string& a, const std::string& b) {
  const std::string dir = std::string(RUVEX_FIXTURES_DIR) + "/";
  const auto ctx = BookComparisonRunner::Prepare(dir + a, dir + b, Core::Comparison::ComparisonOptions());
  BookComparisonRunner::ExecuteSettings settings;
  settings.WriteOutputs = false;
  Testing::TempFolder folder;
  return BookComparisonRunner::Execute(ctx, ctx.AutoPairing, folder / "20261216-230000-000-b4kz",
                                       Excel::PaintColors::Default(), settings)
      .Comparison;
}

std::string KeeperReportBytes(const BookComparison& book) {
  Testing::TempFolder folder;
  const Excel::Report::LocalDateTime time{std::chrono::hours(24 * 20000)};
  Excel::Report::BookReportBuilder::Build(book, "/in/a.xlsx", "/in/b.xlsx", "/out/20261216-230000-000-b4kz", time)
      .Save(folder / "report.xlsx");
  std::ifstream in(folder / "report.xlsx", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PairComparisonKeeper, KeptPairsReadTheSameAndShareTheirLinePairings) {
  Testing::LanguageScope english("en");
  PairComparisonKeeper keeper;
  const auto forward = KeeperFixtureComparison("book_a.xlsx", "book_b.xlsx");
  const auto backward = KeeperFixtureComparison("book_b.xlsx", "book_a.xlsx");
  for (const auto& full : {forward, backward}) {
    const auto kept = keeper.Keep(*full);
    EXPECT_EQ(TwoWayCliText::RenderBook(*kept, true), TwoWayCliText::RenderBook(*full, true));
    EXPECT_EQ(SnapshotBuilder::BuildBook(*kept), SnapshotBuilder::BuildBook(*full));
    EXPECT_EQ(KeeperReportBytes(*kept), KeeperReportBytes(*full));
    for (const auto& pair : kept->SheetPairs) {
      if (!pair.Comparison) continue;
      EXPECT_TRUE(pair.Comparison->Sheets.A->Cells().empty());
      for (const auto& score : *pair.Comparison->RowScores) EXPECT_GT(score.Diff, 0);
      for (const auto& score : *pair.Comparison->ColumnScores) EXPECT_GT(score.Diff, 0);
    }
  }
  // The unchanged sheet "Same" has one row pairing in both directions: held once.
  const auto sameA = keeper.Keep(*forward)->SheetPairs->at(1).Comparison;
  const auto sameB = keeper.Keep(*backward)->SheetPairs->at(1).Comparison;
  ASSERT_TRUE(sameA && sameB);
  EXPECT_TRUE(sameA->RowPairs.IsSameAs(sameB->RowPairs));
  EXPECT_TRUE(sameA->RowScores.empty());
  // So is its cell-less sheet, alike on both sides of both pairs; a sheet of
  // another name or shape is not shared.
  EXPECT_EQ(sameA->Sheets.A, sameB->Sheets.B);
  EXPECT_EQ(sameA->Sheets.A, sameA->Sheets.B);
  EXPECT_EQ(sameA->Sheets.A->Name(), "Same");
  const auto other = keeper.Keep(*forward)->SheetPairs->at(0).Comparison;
  ASSERT_TRUE(other);
  EXPECT_NE(other->Sheets.A, sameA->Sheets.A);
}

}  // namespace
}  // namespace Ruvex::UseCase
