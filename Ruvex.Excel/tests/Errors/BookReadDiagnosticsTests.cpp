/*
 * Exercises how BookReadDiagnostics collects reading problems and combines them. Records are built
 * from an empty or counted start through With calls that return new records, then labelled with a
 * side and path, merged, or stripped of one kind of problem. The tests also pin down when a list
 * is shared instead of copied, and the fallback names of unpainted elements.
 */
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"

#include <gtest/gtest.h>

#include "Ruvex.Excel/Painting/UnpaintedElement.h"

namespace Ruvex::Excel {
namespace {

using Core::Model::Sheet;

// Builds a sheet without cells whose two flags can be set independently. When the objects are
// unreadable the list itself is null, as opposed to the empty list of a sheet that was read and
// has none.
std::shared_ptr<const Sheet> SheetWith(const std::string& name, bool chartsUnreadable, bool objectsUnreadable) {
  auto sheet = std::make_shared<Sheet>(
      name, std::vector<Core::Model::Cell>{},
      objectsUnreadable ? nullptr : std::make_shared<const std::vector<Core::Model::SheetObject>>());
  sheet->SetChartsUnreadable(chartsUnreadable);
  sheet->SetObjectsUnreadable(objectsUnreadable);
  return sheet;
}

TEST(BookReadDiagnosticsTests, LabellingKeepsTheFirstLabel) {
  auto d =
      BookReadDiagnostics(0, 0).WithUnreadableSheetContent({SheetWith("S", true, true), SheetWith("T", false, false)});
  // Only S carries the flags, so T adds nothing to either count.
  ASSERT_EQ(d.UnreadableChartSheets(), 1);
  ASSERT_EQ(d.UnreadableObjectSheets(), 1);
  // The second call finds the item already labelled A and must leave both side and path alone.
  auto a = d.Labeled("A", "/a.xlsx").Labeled("B", "/b.xlsx");
  EXPECT_EQ((*a.UnreadableChartSheetItems())[0], (DiagnosticItem{"A", "/a.xlsx", "S", std::nullopt, std::nullopt}));
  auto folder = BookReadDiagnostics::Empty().WithUnreadableFolder("B", "/dir").Labeled("A", "/x");
  EXPECT_EQ((*folder.UnreadableFolderItems())[0].Side, "B");
  DiagnosticItem sideOnly{"A", "", std::nullopt, std::nullopt, std::nullopt};
  // A side alone counts as a label: the empty path is not filled in with "/p".
  EXPECT_EQ(sideOnly.Labeled("B", "/p"), sideOnly);
  // Absent optional fields print as nothing, which leaves the two spaces before the closing brace.
  EXPECT_EQ(sideOnly.ToString(), "DiagnosticItem { Side = A, Path = , Sheet = , Item = , Reason =  }");
}

TEST(BookReadDiagnosticsTests, MergeConcatenatesAndSharesUntouchedCollections) {
  auto one = BookReadDiagnostics(2, 1).WithUnreadableSheetContent({SheetWith("X", true, false)});
  auto two = BookReadDiagnostics(3, 1).WithUnreadableSheetContent({SheetWith("Y", true, false)});
  // Counts add up, 2 + 3 cells and 1 + 1 books, and the items of the receiver come before those of
  // the argument.
  auto merged = one.Merge(two);
  EXPECT_EQ(merged.UncachedFormulaCells(), 5);
  EXPECT_EQ(merged.AffectedBooks(), 2);
  ASSERT_EQ(merged.UnreadableChartSheets(), 2);
  EXPECT_EQ((*merged.UnreadableChartSheetItems())[0].Sheet, "X");
  auto withEmpty = one.Merge(BookReadDiagnostics::Empty());
  // With nothing to add from the other record, the merge hands on the same list.
  EXPECT_EQ(withEmpty.UnreadableChartSheetItems(), one.UnreadableChartSheetItems());
  EXPECT_EQ(withEmpty, one);
  EXPECT_EQ(BookReadDiagnostics::MergeAll({one, two}).UnreadableChartSheets(), 2);
}

TEST(BookReadDiagnosticsTests, DerivedRecordsAndFlags) {
  EXPECT_EQ(BookReadDiagnostics::ForExtras(false, false, false, {}), BookReadDiagnostics::Empty());
  auto extras = BookReadDiagnostics::ForExtras(true, false, true, {{"Rate", "Log.NameReason.ScopeNotFound"}});
  EXPECT_EQ(extras.UnreadableNameBooks(), 1);
  EXPECT_EQ(extras.UnreadableMacroBooks(), 0);
  EXPECT_EQ((*extras.UnreadableNameItems())[0].Item, "Rate");

  auto mismatch = BookReadDiagnostics::Empty().WithDateSystemMismatch({{"A", "a", true}, {"B", "b", false}});
  ASSERT_EQ(mismatch.DateSystemMismatchPairs(), 1);
  // The date system belongs to the book, so the item names no sheet.
  EXPECT_EQ((*mismatch.DateSystemMismatchItems())[0][0].Sheet, std::nullopt);
  EXPECT_EQ((*mismatch.DateSystemMismatchItems())[0][0].Item, "Log.DateSystem.1904");
  // The new list replaces the earlier one, so an empty list clears the mismatch.
  EXPECT_FALSE(mismatch.WithDateSystemMismatch({}).HasDateSystemMismatch());

  // An entry added without a label still takes its place in the list; labelling later fills just
  // that gap and keeps "x".
  auto fuzzy = BookReadDiagnostics::Empty().WithFuzzyFallbackBook("x").WithFuzzyFallbackBook(std::nullopt);
  EXPECT_EQ(*fuzzy.WithFuzzyFallbackBooksLabeled("Book").FuzzyFallbackBooks(), (std::vector<std::string>{"x", "Book"}));
  auto labelled = BookReadDiagnostics::Empty().WithFuzzyFallbackBook("x");
  // No entry lacks a label here, so the existing list is returned.
  EXPECT_EQ(labelled.WithFuzzyFallbackBooksLabeled("y").FuzzyFallbackBooks(), labelled.FuzzyFallbackBooks());

  auto uncached = BookReadDiagnostics(4, 1).WithoutUncachedFormulas();
  EXPECT_FALSE(uncached.HasUncachedFormulas());
  // Only the cell count is cleared. The affected book remains counted, which is why the record is
  // still not empty.
  EXPECT_EQ(uncached.AffectedBooks(), 1);
  EXPECT_FALSE(uncached.IsEmpty());
  EXPECT_TRUE(BookReadDiagnostics::Empty().IsEmpty());
  EXPECT_TRUE(BookReadDiagnostics::Empty().WithUnreadableStyles().HasUnreadableStyles());
  EXPECT_NE(BookReadDiagnostics::Empty().ToString().find("IsEmpty = True }"), std::string::npos);
}

TEST(BookReadDiagnosticsTests, UnpaintedElementNames) {
  // A missing or empty name falls back to a localization key, while a real name such as "Logo" is
  // shown as it stands.
  EXPECT_EQ(UnpaintedElement::OfChart("S", std::nullopt).Name, "Log.UnpaintedItem.Chart");
  EXPECT_EQ(UnpaintedElement::OfShape("S", "").Name, "Log.UnpaintedItem.Shapes");
  EXPECT_FALSE(UnpaintedElement::OfShape("S", "Logo").NameIsKey());
}

}  // namespace
}  // namespace Ruvex::Excel
