/*
 * Checks the comparison of macro modules and queries, which treats source text as a sheet with one
 * line per row. MacroComparator pairs units by name and compares their lines, after which deleted
 * and inserted lines that face each other are joined into changed lines. The tests cover both the
 * whole path and its helpers: AsSheet, LineText, PairChangedLines and WithPairedLines. Row indexes
 * start at zero.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/CodeComparator.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Model::PowerQuery;
using Ruvex::Core::Model::VbaModule;
using Ruvex::Core::Model::VbaModuleKind;

namespace {
// The kind is fixed, so only names and lines can make two of these modules differ.
VbaModule Module(const std::string& name, std::vector<std::string> lines) {
  return VbaModule(name, VbaModuleKind::Standard, std::move(lines));
}
}  // namespace

TEST(CodeComparator, PairsByNameIgnoringCaseAndPlacesBOnlyLast) {
  const std::vector<VbaModule> a{Module("Module1", {"Sub A()", "End Sub"}), Module("Gone", {"x"})};
  const std::vector<VbaModule> b{Module("New", {"y"}), Module("MODULE1", {"Sub A()", "End Sub"})};
  // Results follow A's order, then B-only units. "Module1" and "MODULE1" pair, and the spelling is
  // noted without counting as a difference. A one-sided unit has no line comparison, so callers
  // must test Lines() for null before using it.
  const auto result = MacroComparator::Compare(a, b, ComparisonOptions{});
  ASSERT_EQ(result.size(), 3u);
  EXPECT_TRUE(result[0].IsMatched());
  EXPECT_TRUE(result[0].NameDiffers());
  EXPECT_FALSE(result[0].HasDiff());
  EXPECT_TRUE(result[1].IsOnlyA());
  EXPECT_TRUE(result[2].IsOnlyB());
  EXPECT_EQ(result[2].Name(), "New");
  EXPECT_EQ(result[2].Lines(), nullptr);
  EXPECT_TRUE(result[2].HasDiff());
}

TEST(CodeComparator, CodeSheetsKeepLineNumbersAndDropEmptyLines) {
  const auto withTrailing = CodeComparator::AsSheet(PowerQuery("Q", std::vector<std::string>{"let", "", "in x", ""}));
  const auto without = CodeComparator::AsSheet(PowerQuery("Q", std::vector<std::string>{"let", "", "in x"}));
  EXPECT_EQ(withTrailing->Cells(), without->Cells());
  // The empty line makes no cell but still uses up a row, so "in x" sits at row 2. LineText gives
  // an empty string both for such a gap and for a row past the end; it cannot tell the two apart.
  ASSERT_EQ(without->Cells().size(), 2u);
  EXPECT_EQ(without->Cells()[1].Row(), 2);
  EXPECT_EQ(CodeComparator::LineText(*without, 2), "in x");
  EXPECT_EQ(CodeComparator::LineText(*without, 1), "");
  EXPECT_EQ(CodeComparator::LineText(*without, 40), "");
  // A unit without a name still compares.
  EXPECT_EQ(CodeComparator::AsSheet(PowerQuery("", std::vector<std::string>{"x"}))->Cells().size(), 1u);
}

TEST(CodeComparator, FacingDeletedAndInsertedLinesBecomeChangedLines) {
  const std::vector<VbaModule> a{Module("M", {"Sub A()", "one = 1", "two = 2", "three = 3", "End Sub"})};
  const std::vector<VbaModule> b{Module("M", {"Sub A()", "uno = 1", "dos = 2", "End Sub"})};
  const auto result = MacroComparator::Compare(a, b, ComparisonOptions{});
  const auto& lines = *result[0].Lines();
  // Three deleted lines face two inserted ones. They join in order, 1 with 1 and 2 with 2, which
  // leaves "three = 3" at row 3 as the only redundant A row. "End Sub" then pairs as {4, 3}.
  ASSERT_EQ(lines.DiffCells.size(), 2u);
  EXPECT_EQ(lines.DiffCells->at(0).A.Content(), "one = 1");
  EXPECT_EQ(lines.DiffCells->at(0).B.Content(), "uno = 1");
  EXPECT_EQ(lines.DiffCells->at(1).A.Content(), "two = 2");
  EXPECT_EQ(std::vector<int>(lines.RedundantRows.A.begin(), lines.RedundantRows.A.end()), std::vector<int>{3});
  EXPECT_TRUE(lines.RedundantRows.B.empty());
  const Pairing expected{{0, 0}, {1, 1}, {2, 2}, {3, -1}, {4, 3}};
  EXPECT_EQ(std::vector<Correspondence>(lines.RowPairs.begin(), lines.RowPairs.end()), expected);
}

TEST(CodeComparator, EmptyDeletedLinesAndDeletionsOnly) {
  // A deleted empty line is never paired; deletions alone leave the comparison as it is.
  const std::vector<VbaModule> a{Module("M", {"keep", "", "gone", "end"})};
  const std::vector<VbaModule> b{Module("M", {"keep", "end"})};
  const auto lines = MacroComparator::Compare(a, b, ComparisonOptions{})[0].Lines();
  EXPECT_TRUE(lines->DiffCells.empty());
  // With nothing inserted there is no line to join, so the function returns the pointer it was
  // given instead of building a new record.
  EXPECT_EQ(CodeComparator::PairChangedLines(lines), lines);
}

TEST(CodeComparator, WithPairedLinesKeepsUnpairedInsertionsInOrder) {
  // Run: A 1, A 2, B 1, B 2, B 3 between (0, 0) and (3, 4); A 1 pairs with B 2.
  const Pairing pairs{{0, 0}, {1, -1}, {2, -1}, {-1, 1}, {-1, 2}, {-1, 3}, {3, 4}};
  const Pairing expected{{0, 0}, {-1, 1}, {1, 2}, {2, -1}, {-1, 3}, {3, 4}};
  // B 1 comes before the new pair because its index is below 2. A 2 and B 3 follow the pair,
  // deletion first. Indexes on both sides keep rising, as an alignment must.
  EXPECT_EQ(CodeComparator::WithPairedLines(pairs, {{1, 2}}), expected);
}
