/*
 * Checks that WithDisplayPaths returns a copy of a BookReadDiagnostics record with the paths in
 * its item lists passed through a caller's function. One record is filled through the chained With
 * calls, converted once, and then compared list by list with both the expected names and the
 * source record. A second test covers the empty record and a missing function.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"

namespace Ruvex::Excel {
namespace {

// Maps the one known path to a friendly name and puts "?" before the rest, so "/b.xlsx" becomes
// "?/b.xlsx" and an item that skipped the function is easy to spot.
std::string ShownAsGitName(const std::string& path) { return path == "/tmp/x_a.xlsx" ? "dir/a.xlsx" : "?" + path; }

TEST(BookReadDiagnosticsDisplayTests, EveryNamedBookIsShownUnderItsDisplayName) {
  const auto diagnostics =
      BookReadDiagnostics(4, 2)
          .WithUnreadableFolder("A", "/tmp/x_a.xlsx")
          .WithUnpaintedItems({{"A", "/tmp/x_a.xlsx", "S", "Log.UnpaintedItem.Chart", std::nullopt},
                               {"", "", "T", "Shape 1", std::nullopt},
                               {"B", "/b.xlsx", "U", std::nullopt, std::nullopt}})
          .WithDateSystemMismatch({{"A", "/tmp/x_a.xlsx", false}, {"B", "/b.xlsx", true}})
          .WithUncomparedCharts({{{"A", "/tmp/x_a.xlsx", "S", std::nullopt, std::nullopt}}})
          .WithUnpaintedBooks({{"/tmp/x_a.xlsx", std::nullopt, std::nullopt}})
          .WithStylesReducedBooks({{"B", "/b.xlsx", std::nullopt, std::nullopt, std::nullopt}})
          .WithFuzzyFallbackBook(std::string("A:[/tmp/x_a.xlsx] vs B:[/b.xlsx]"));
  const auto shown = diagnostics.WithDisplayPaths(&ShownAsGitName);

  EXPECT_EQ((*shown.UnreadableFolderItems())[0].Path, "dir/a.xlsx");
  const auto& unpainted = *shown.UnpaintedItemList();
  ASSERT_EQ(unpainted.size(), 3u);
  EXPECT_EQ(unpainted[0], (DiagnosticItem{"A", "dir/a.xlsx", "S", "Log.UnpaintedItem.Chart", std::nullopt}));
  // Had the function been applied to the empty path, the result would be "?" and this comparison
  // would fail.
  EXPECT_EQ(unpainted[1], (*diagnostics.UnpaintedItemList())[1]);  // no path: left alone
  EXPECT_EQ(unpainted[2].Path, "?/b.xlsx");
  // A mismatch is one entry holding both books, so the two sides are converted separately inside
  // it.
  const auto& dates = *shown.DateSystemMismatchItems();
  ASSERT_EQ(dates.size(), 1u);
  EXPECT_EQ(dates[0][0].Path, "dir/a.xlsx");
  EXPECT_EQ(dates[0][1].Path, "?/b.xlsx");
  EXPECT_EQ(dates[0][1].Item, (*diagnostics.DateSystemMismatchItems())[0][1].Item);
  EXPECT_EQ((*shown.UncomparedChartSheetItems())[0][0].Path, "dir/a.xlsx");
  EXPECT_EQ((*shown.UnpaintedBooks())[0].Path, "dir/a.xlsx");
  EXPECT_EQ((*shown.StylesReducedBooks())[0].Path, "?/b.xlsx");

  // Counts and fuzzy-fallback labels stay as they were; untouched lists stay shared.
  EXPECT_EQ(shown.UncachedFormulaCells(), 4);
  EXPECT_EQ(shown.AffectedBooks(), 2);
  // The label contains "/tmp/x_a.xlsx" inside its text and must still come through unconverted.
  EXPECT_EQ(shown.FuzzyFallbackBooks(), diagnostics.FuzzyFallbackBooks());
  EXPECT_EQ(shown.UnreadableChartSheetItems(), diagnostics.UnreadableChartSheetItems());
  // The original record is not changed.
  EXPECT_EQ((*diagnostics.UnpaintedBooks())[0].Path, "/tmp/x_a.xlsx");
}

TEST(BookReadDiagnosticsDisplayTests, EmptyRecordStaysEqualAndNullDisplayIsRefused) {
  const auto& empty = BookReadDiagnostics::Empty();
  EXPECT_EQ(empty.WithDisplayPaths(&ShownAsGitName), empty);
  // Empty braces make a function object without a target; it is refused even though this record
  // has no path to convert.
  EXPECT_THROW((void)empty.WithDisplayPaths({}), Core::Common::ArgumentNullException);
}

}  // namespace
}  // namespace Ruvex::Excel
