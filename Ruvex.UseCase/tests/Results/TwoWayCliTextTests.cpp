// A book's result tree as the text and the session record share it: it
// tells whether it holds every sheet and code unit, and where it does, the
// tree made with every pair shown is the one the text shows; the record's
// rows can be taken out of it and leave its text.
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/tests/Results/TextSamples.h"

namespace Ruvex::UseCase {
namespace {

using Core::Comparison::BookComparator;
using Core::Comparison::BookComparison;

BookComparison::Ptr Compare(const std::vector<Testing::SheetPtr>& a, const std::vector<Testing::SheetPtr>& b) {
  const Core::Comparison::ComparisonOptions options;
  return BookComparator::Compare(
      {.A = a, .B = b, .Pairing = BookComparator::AutoPairSheets(a, b, options), .Options = options});
}

TEST(TwoWayCliTextTests, BookTreeTellsWhetherItShowsEverySheetAndUnit) {
  using Testing::GridSheet;
  struct Case {
    const char* name;
    BookComparison::Ptr book;
    bool everyShown;
  } cases[] = {
      {"every sheet changed",
       Compare({GridSheet("S1", {{"a", "1"}}), GridSheet("S2", {{"x"}})},
               {GridSheet("S1", {{"a", "2"}}), GridSheet("S2", {{"y"}})}),
       true},
      {"one sheet the same",
       Compare({GridSheet("S1", {{"a", "1"}}), GridSheet("S2", {{"x"}})},
               {GridSheet("S1", {{"a", "2"}}), GridSheet("S2", {{"x"}})}),
       false},
      {"a sheet on one side", Compare({GridSheet("S1", {{"a"}})}, {GridSheet("S1", {{"b"}}), GridSheet("S2", {{"c"}})}),
       true},
      {"nothing changed", Testing::SameBookComparison(), false},
      {"rich book", Testing::RichBookComparison(), true},
  };
  for (const Case& c : cases) {
    bool everyShown = !c.everyShown;
    const auto whole = TwoWayCliText::BookNodes(*c.book, true, &everyShown);
    EXPECT_EQ(everyShown, c.everyShown) << c.name;
    const std::string shown = Testing::PrintNodes(TwoWayCliText::BookNodes(*c.book, false));
    EXPECT_EQ(shown == Testing::PrintNodes(whole), everyShown) << c.name;
    if (everyShown) {
      EXPECT_EQ(TwoWayCliText::RenderBook(*c.book, whole), TwoWayCliText::RenderBook(*c.book, false)) << c.name;
    }
    // Asking does not change the tree.
    EXPECT_EQ(Testing::PrintNodes(whole), Testing::PrintNodes(TwoWayCliText::BookNodes(*c.book, true))) << c.name;
    // The record takes its rows out of the tree the text renders: the rows
    // are those read from it, and the tree still renders the same text.
    auto taken = whole;
    EXPECT_EQ(DiffTextRenderer::TakeRows(taken), DiffTextRenderer::Rows(whole)) << c.name;
    EXPECT_EQ(Testing::PrintNodes(taken), Testing::PrintNodes(whole)) << c.name;
  }
}

}  // namespace
}  // namespace Ruvex::UseCase
