// TwoWayRecipes::From over every kind of two-way run: the recipe holds the
// front end's facts and everything the run's result gives the record, as
// each front end used to copy it by hand.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"
#include "Ruvex.UseCase/Sessions/TwoWayRecipes.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

using Core::Comparison::BookComparison;
using Core::Comparison::SheetComparison;
using Core::Comparison::SheetPairComparison;
using Core::Matching::Correspondence;
using Recipe = TwoWayRecipes::Recipe;

// A pair of one-cell sheets with row 0 and column 0 matched. Both sides point to the same sheet,
// which is enough because the recipes are only compared, never painted.
SheetComparison::Ptr RecipeSheetPair() {
  SheetComparison sheet;
  const auto side = std::make_shared<const Core::Model::Sheet>(
      "S", std::vector<Core::Model::Cell>{Core::Model::Cell(0, 0, "x")}, nullptr);
  sheet.Sheets = {side, side};
  sheet.RowPairs = Core::Comparison::SharedRuns<Correspondence>({Correspondence::Matched(0, 0)});
  sheet.ColumnPairs = Core::Comparison::SharedRuns<Correspondence>({Correspondence::Matched(0, 0)});
  return std::make_shared<const SheetComparison>(std::move(sheet));
}

// Holds one compared pair and one sheet that side A alone has, with no comparison behind it, so
// the snapshot is built from both kinds.
BookComparison::Ptr RecipeBook(const SheetComparison::Ptr& sheet) {
  auto book = std::make_shared<BookComparison>();
  book->SheetPairs =
      Core::Comparison::SharedList<SheetPairComparison>({{"S", "S", sheet}, {"Only", std::nullopt, nullptr}});
  return book;
}

// The pairing links index 0 of A to index 1 of B and leaves index 1 of A without a partner, which
// is written as -1. The indexes differ within the match, so swapped sides would show.
TwoWayRecipes::RunFacts TwoWayFacts() {
  Core::Comparison::ComparisonOptions options;
  options.DetectMoves = false;
  return {.Id = "20261219-120000-000-ab12",
          .Origin = "cli",
          .ResultFolder = "/results/20261219-120000-000-ab12",
          .Options = options,
          .PathA = "left/a.xlsx",
          .PathB = "right/b.xlsx",
          .Pairing = Core::Matching::Pairing{Correspondence::Matched(0, 1), {1, -1}}};
}

// The recipe as a front end wrote it field by field.
Recipe TwoWayByHand(ComparisonKind kind) {
  // The pairing is spelled out as links rather than converted from the facts, so the conversion
  // done by From is checked against plain numbers: the match (0, 1) and the unmatched {1, -1}.
  const auto facts = TwoWayFacts();
  return {.Id = facts.Id,
          .Origin = facts.Origin,
          .ResultFolder = facts.ResultFolder,
          .Kind = kind,
          .Options = facts.Options,
          .PathA = facts.PathA,
          .PathB = facts.PathB,
          .Pairing = std::vector<PairLink>{{0, 1}, {1, -1}}};
}

// A tuple of references to the fields being compared, valid while the recipe lives. Result and
// Spooled compare by pointer, so the recipe must hold the very objects the run gave.
auto TwoWayFields(const Recipe& r) {
  return std::tie(r.Id, r.Origin, r.ResultFolder, r.Kind, r.Options, r.PathA, r.PathB, r.SheetA, r.SheetB, r.Pairing,
                  r.Sheets, r.Container, r.Painted, r.Report, r.Result, r.Spooled);
}

TEST(TwoWayRecipes, FromCopiesTheFactsAndTheResultOfEveryRunKind) {
  Testing::TempFolder folder;
  SessionEntrySpool spool(folder.Path());
  const auto sheet = RecipeSheetPair();
  const auto book = RecipeBook(sheet);
  const std::vector<std::string> painted{"/out/【ab12】【A】a.xlsx", "/out/【ab12】【B】b.xlsx"};
  const std::string report = "/out/【ab12】report.xlsx";

  // From is stored as a function and called inside the loop, where the trace already names the
  // case. Expect changes the recipe written by hand, so a field it does not touch must keep its
  // default in the actual recipe.
  struct Case {
    const char* Name;
    std::function<Recipe()> From;
    std::function<void(Recipe&)> Expect;  // what the result adds to the facts
    ComparisonKind Kind;
  };
  // The lambdas capture the locals above by reference, so the table must not outlive this test.
  // The first case passes a bare comparison, which has no painted copies or report to record.
  const Case cases[] = {
      {"book before painting", [&] { return TwoWayRecipes::From(TwoWayFacts(), book); },
       [&](Recipe& r) {
         r.Sheets = SnapshotBuilder::BuildBook(*book);
         r.Result = book;
       },
       ComparisonKind::Workbook},
      {"book",
       [&] {
         return TwoWayRecipes::From(TwoWayFacts(), BookComparisonResult{book, painted, report});
       },
       [&](Recipe& r) {
         r.Sheets = SnapshotBuilder::BuildBook(*book);
         r.Result = book;
         r.Painted = painted;
         r.Report = report;
       },
       ComparisonKind::Workbook},
      {"sheet",
       [&] {
         // Both sides of the sheet pair are named "S", so the "T" in the recipe can only have come
         // from this argument.
         return TwoWayRecipes::From(TwoWayFacts(), SheetComparisonResult{sheet, painted, report}, "S", "T");
       },
       [&](Recipe& r) {
         r.SheetA = "S";
         r.SheetB = "T";
         r.Sheets = SnapshotBuilder::BuildSheet(*sheet, std::string("S"), std::string("T"));
         r.Result = sheet;
         r.Painted = painted;
         r.Report = report;
       },
       ComparisonKind::Sheet},
      {"folder",
       [&] {
         // The comparison in the result is empty, as in a streamed run. Sheets, Container and
         // Result must stay unset, and the recipe merely points to the spool, which the caller
         // keeps alive. The tree case works the same way.
         return TwoWayRecipes::From(TwoWayFacts(), FolderComparisonResult{{}, painted, report}, &spool);
       },
       [&](Recipe& r) {
         r.Painted = painted;
         r.Report = report;
         r.Spooled = &spool;
       },
       ComparisonKind::Folder},
      {"tree",
       [&] {
         return TwoWayRecipes::From(TwoWayFacts(), TreeComparisonResult{{}, painted, report}, &spool);
       },
       [&](Recipe& r) {
         r.Painted = painted;
         r.Report = report;
         r.Spooled = &spool;
       },
       ComparisonKind::Tree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The kind is passed in here because the facts do not hold it; From has to derive it from the
    // type of the result.
    auto expected = TwoWayByHand(c.Kind);
    c.Expect(expected);
    const auto actual = c.From();
    EXPECT_TRUE(TwoWayFields(actual) == TwoWayFields(expected));
  }
}

TEST(TwoWayRecipes, FromLeavesThePairingOutWhereTheFrontEndChoseNone) {
  auto facts = TwoWayFacts();
  facts.Pairing.reset();
  // The absent pairing must stay absent: an empty list of links would count as a value and fail
  // here.
  EXPECT_FALSE(TwoWayRecipes::From(std::move(facts), RecipeBook(RecipeSheetPair())).Pairing);
}

}  // namespace
}  // namespace Ruvex::UseCase
