// ThreeWayRecipes::From over every kind of three-way run: the recipe holds
// the front end's facts and everything the run's result gives the records,
// as each front end used to copy it by hand.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "Ruvex.UseCase/Sessions/SessionEntrySpool.h"
#include "Ruvex.UseCase/Sessions/ThreeWayRecipes.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace Ruvex::UseCase {
namespace {

using Core::Comparison::ThreeWay::ThreeWayBookComparison;
using Core::Comparison::ThreeWay::ThreeWayMark;
using Core::Comparison::ThreeWay::ThreeWayTreeComparison;

// Each call builds a fresh value, so one copy can be given away to From while another supplies the
// expected recipe.
ThreeWayRecipes::RunFacts ThreeWayFacts() {
  Core::Comparison::ComparisonOptions options;
  options.DetectMoves = false;
  return {.Origin = "gui",
          .Id = "20261219-120000-000-cd34",
          .ResultFolder = "/results/20261219-120000-000-cd34",
          .Options = options,
          .PathO = "o.xlsx",
          .PathA = "a.xlsx",
          .PathB = "b.xlsx"};
}

// Works for both recipe types because they share these seven member names in the same order, which
// designated initializers need. The members left out keep their defaults, and each test fills in
// what the result should add.
template <typename Recipe>
Recipe ThreeWayByHand() {
  const auto facts = ThreeWayFacts();
  return {.Origin = facts.Origin,
          .Id = facts.Id,
          .ResultFolder = facts.ResultFolder,
          .Options = facts.Options,
          .PathO = facts.PathO,
          .PathA = facts.PathA,
          .PathB = facts.PathB};
}

// The tuple holds references, so both recipes must live until the comparison is done; a temporary
// returned by From lasts to the end of the full expression, which is enough. A field missing from
// this list goes unchecked, so a new recipe member has to be added here. Book compares by pointer,
// not by content.
auto ThreeWayFields(const ThreeWayRecipes::Recipe& r) {
  return std::tie(r.Origin, r.Id, r.ResultFolder, r.Options, r.PathO, r.PathA, r.PathB, r.Sheets, r.Book, r.Painted,
                  r.OutputPaths, r.ReportPath);
}

auto ThreeWayFields(const ThreeWayRecipes::FolderRecipe& r) {
  return std::tie(r.Origin, r.Id, r.ResultFolder, r.Options, r.PathO, r.PathA, r.PathB, r.Recursive, r.Tree, r.Roots,
                  r.OutputPaths, r.ReportPath, r.Mark, r.Spooled);
}

const std::vector<std::string> kThreeWayCopies{"/out/O.xlsx", "/out/A.xlsx", "/out/B.xlsx"};
// Stands for the painted copies of a book or sheet run and for the painted roots of a folder run.
const ThreeWayPainted kThreeWayRoots{"/out/O", "/out/A", "/out/B"};
const std::string kThreeWayReport = "/out/report.xlsx";

TEST(ThreeWayRecipes, FromCopiesTheFactsAndTheResultOfABookOrSheetRun) {
  const auto book = std::make_shared<const ThreeWayBookComparison>();
  auto wholeBook = ThreeWayByHand<ThreeWayRecipes::Recipe>();
  wholeBook.Book = book;
  wholeBook.Painted = kThreeWayRoots;
  wholeBook.OutputPaths = kThreeWayCopies;
  wholeBook.ReportPath = kThreeWayReport;
  // Copied once the book recipe is complete, so the sheet names are the sole difference between
  // the two expectations.
  auto oneSheet = wholeBook;
  oneSheet.Sheets = std::array<std::string, 3>{"SO", "SA", "SB"};

  const ThreeWayBookComparisonResult bookRun{
      .Comparison = book, .OutputPaths = kThreeWayCopies, .ReportPath = kThreeWayReport, .Painted = kThreeWayRoots};
  ThreeWaySheetComparisonResult sheetRun;
  sheetRun.OutputPaths = kThreeWayCopies;
  sheetRun.ReportPath = kThreeWayReport;
  sheetRun.Painted = kThreeWayRoots;
  // The sheet result carries the whole book comparison too, and the recipe must hold that same
  // object. The three sheet names are not set in the result: they reach From as an argument, in
  // the order O, A, B.
  sheetRun.Book = book;
  EXPECT_TRUE(ThreeWayFields(ThreeWayRecipes::From(ThreeWayFacts(), bookRun)) == ThreeWayFields(wholeBook));
  EXPECT_TRUE(ThreeWayFields(ThreeWayRecipes::From(ThreeWayFacts(), sheetRun, {"SO", "SA", "SB"})) ==
              ThreeWayFields(oneSheet));
}

TEST(ThreeWayRecipes, FromRecordsAStreamedFolderRunFromItsSpoolAndMarkOnly) {
  Testing::TempFolder folder;
  SessionEntrySpool spool(folder.Path());
  ThreeWayFolderComparisonResult run{.Comparison = std::make_shared<const ThreeWayTreeComparison>(),
                                     .OutputPaths = kThreeWayCopies,
                                     .Roots = kThreeWayRoots,
                                     .ReportPath = kThreeWayReport};
  // Set in the run for all four cases. The expectation without a spool leaves Mark at its default,
  // so copying it there would fail the test.
  run.Mark.A.Renamed = true;

  struct Case {
    const char* Name;
    bool Recursive;
    SessionEntrySpool* Spooled;
  };
  for (const auto& c : {Case{"folder", false, nullptr}, Case{"tree", true, nullptr},
                        Case{"streamed folder", false, &spool}, Case{"streamed tree", true, &spool}}) {
    SCOPED_TRACE(c.Name);
    auto expected = ThreeWayByHand<ThreeWayRecipes::FolderRecipe>();
    expected.Recursive = c.Recursive;
    expected.Roots = kThreeWayRoots;
    expected.OutputPaths = kThreeWayCopies;
    expected.ReportPath = kThreeWayReport;
    // Tree and Spooled exclude each other: a spooled recipe leaves Tree null even though this run
    // has a comparison, and takes the mark from the run instead.
    if (c.Spooled) {
      expected.Mark = run.Mark;
      expected.Spooled = c.Spooled;
    } else {
      expected.Tree = run.Comparison;
    }
    EXPECT_TRUE(ThreeWayFields(ThreeWayRecipes::From(ThreeWayFacts(), run, c.Recursive, c.Spooled)) ==
                ThreeWayFields(expected));
  }
}

}  // namespace
}  // namespace Ruvex::UseCase
