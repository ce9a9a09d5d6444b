/*
 * Checks the marks derived at each level of a comparison, from sheets, names and code modules up
 * through books to file pairs, folder rows and trees. Small builders assemble the comparison
 * objects by hand, without running a comparison, so each test controls which difference, unread
 * part or error the mark comes from. The recurring rule is that a certain difference outranks
 * something that could not be read, which in turn outranks equality.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Testing;
using Ruvex::Core::Model::DefinedName;
using Ruvex::Core::Model::VbaModule;
using Ruvex::Core::Model::VbaModuleKind;
using C = TwoWayContent;
using N = TwoWayNaming;

namespace {
SheetComparison::Ptr Same() {
  auto c = std::make_shared<SheetComparison>();
  c->Sheets = {Grid("S", {{"a"}}), Grid("S", {{"a"}})};
  return c;
}
// Both grids still hold "a"; the difference exists only in the DiffCells list, so a mark of
// Differs has to come from that list.
SheetComparison::Ptr Changed() {
  auto c = std::make_shared<SheetComparison>(*Same());
  c->DiffCells = SharedList<CellPair>({{Cell(0, 0, "a"), Cell(0, 0, "b")}});
  return c;
}
BookComparison::Ptr BookOf(std::vector<SheetPairComparison> pairs) {
  auto b = std::make_shared<BookComparison>();
  b->SheetPairs = SharedList<SheetPairComparison>(std::move(pairs));
  return b;
}
VbaModule StandardModule(const std::string& name, std::vector<std::string> lines) {
  return VbaModule(name, VbaModuleKind::Standard, std::move(lines));
}
std::shared_ptr<const TreeComparison> Tree(std::vector<BookPairComparison> books,
                                           std::vector<DirPairComparison> dirs = {}) {
  auto t = std::make_shared<TreeComparison>();
  t->BookPairs = SharedList<BookPairComparison>(std::move(books));
  t->DirPairs = SharedList<DirPairComparison>(std::move(dirs));
  return t;
}
// The nullopt stands where the failed pairs further down carry their error text, so a pair built
// here counts as compared.
BookPairComparison FilePair(const std::string& a, const std::string& b, BookComparison::Ptr book) {
  return {a, b, std::move(book), std::nullopt, {}};
}
}  // namespace

TEST(TwoWayMarks, SheetsAndStrikeStyles) {
  EXPECT_EQ(TwoWayMarks::Of(*Same()), C::Same);
  auto styles = std::make_shared<SheetComparison>(*Same());
  // Unread styles on side B leave Of at Same and raise only OfSheetComparison to MaybeDiffers, so
  // the two calls are not interchangeable.
  styles->UnreadStyles = UnreadStyles{UnreadNote::NormalizeSides("B"), {}, {}, {}};
  EXPECT_EQ(TwoWayMarks::Of(*styles), C::Same);
  EXPECT_EQ(TwoWayMarks::OfSheetComparison(*styles), (TwoWayMark{C::MaybeDiffers, N::Same}));
  const SheetPairComparison renamed{"Old", "New", Same()};
  EXPECT_EQ(TwoWayMarks::Of(renamed, false), (TwoWayMark{C::Same, N::NameDiffers}));
  // With the flag set, the different names Old and New are no longer counted as a naming
  // difference.
  EXPECT_EQ(TwoWayMarks::Of(renamed, true), (TwoWayMark{C::Same, N::Same}));
  // The absent name gives OnlyB through the content and is not counted as a naming difference as
  // well. The comparison pointer is null here, so the mark must be reached without it.
  EXPECT_EQ(TwoWayMarks::Of(SheetPairComparison{std::nullopt, "B", nullptr}, false), (TwoWayMark{C::OnlyB, N::Same}));
}

TEST(TwoWayMarks, NamesAndCodeUnits) {
  const DefinedName n{"Total", std::nullopt, "1"}, upper{"TOTAL", std::nullopt, "1"};
  // Total against TOTAL differs in case alone, and that is enough for NameDiffers.
  EXPECT_EQ(TwoWayMarks::Of(NameDiff{NameDiffKind::Renamed, n, upper}), (TwoWayMark{C::Same, N::NameDiffers}));
  EXPECT_EQ(TwoWayMarks::Of(NameDiff{NameDiffKind::Unknown, n, n}), (TwoWayMark{C::MaybeDiffers, N::Same}));
  EXPECT_EQ(TwoWayMarks::Of(NameDiff{NameDiffKind::OnlyB, std::nullopt, n}), (TwoWayMark{C::OnlyB, N::Same}));
  const ModuleComparison caseOnly(StandardModule("Module1", {"x"}), StandardModule("module1", {"x"}), Same());
  EXPECT_EQ(TwoWayMarks::Of(caseOnly), (TwoWayMark{C::Same, N::NameDiffers}));
  EXPECT_TRUE(TwoWayMarks::Of(caseOnly).Certain());
  // A one-sided module has no code comparison, so OnlyB must follow from the missing module and
  // not from the null pointer.
  const ModuleComparison onlyB(std::nullopt, StandardModule("M", {}), nullptr);
  EXPECT_EQ(TwoWayMarks::Of(onlyB), (TwoWayMark{C::OnlyB, N::Same}));
}

TEST(TwoWayMarks, Books) {
  EXPECT_EQ(TwoWayMarks::Of(BookComparison{}), (TwoWayMark{C::Same, N::Same}));
  // The cells are equal, but the renamed sheet is a certain difference, and inside a book it shows
  // up as content Differs.
  EXPECT_EQ(TwoWayMarks::Of(*BookOf({{"Old", "New", Same()}})).Content, C::Differs);
  auto unreadable = BookOf({{"S", "S", Same()}});
  auto copy = std::make_shared<BookComparison>(*unreadable);
  // One side's names could not be read while the sheets are equal, so the book can only be marked
  // MaybeDiffers.
  copy->UnreadNames = UnreadItems<DefinedName>::Of(false, true, nullptr, nullptr);
  EXPECT_EQ(TwoWayMarks::Of(*copy).Content, C::MaybeDiffers);
  // The unread names are still in place; the changed module adds a certain difference that
  // overrides them.
  copy->Modules = SharedList<ModuleComparison>(
      {ModuleComparison(StandardModule("M", {"a"}), StandardModule("M", {"b"}), Changed())});
  EXPECT_EQ(TwoWayMarks::Of(*copy).Content, C::Differs);
}

TEST(TwoWayMarks, FilePairsFoldersAndTrees) {
  // A pair that failed to open has an error text and a null book. Its content is then unknown,
  // which gives MaybeDiffers and neither Same nor Differs.
  const BookPairComparison failed{"a.xlsx", "a.xlsx", nullptr, "locked", {}};
  EXPECT_EQ(TwoWayMarks::Of(failed), (TwoWayMark{C::MaybeDiffers, N::Same}));
  // The file names are known even when the content is not, so the naming part is still filled in
  // and makes this mark certain.
  const BookPairComparison failedRenamed{"a.xlsx", "b.xlsx", nullptr, "locked", {}};
  EXPECT_EQ(TwoWayMarks::Of(failedRenamed), (TwoWayMark{C::MaybeDiffers, N::NameDiffers}));

  const auto same = BookOf({{"S", "S", Same()}});
  const auto changed = BookOf({{"S", "S", Changed()}});
  // A folder row with an unreadable side whose own files are equal: MaybeDiffers.
  const DirPairComparison unreadableRow{"d", "d", Tree({FilePair("x", "x", same)}), nullptr, "B", {}};
  EXPECT_EQ(TwoWayMarks::OfRow(unreadableRow).Content, C::MaybeDiffers);
  // Side B is unreadable as before, but the changed file is already a certain difference, so the
  // row rises from MaybeDiffers to Differs.
  const DirPairComparison changedRow{"d", "d", Tree({FilePair("x", "x", changed)}), nullptr, "B", {}};
  EXPECT_EQ(TwoWayMarks::OfRow(changedRow).Content, C::Differs);

  // Own files equal, a changed file in a subfolder: the row is Same, the tree Differs.
  const auto sub = Tree({FilePair("y", "y", changed)});
  const auto root = Tree({FilePair("x", "x", same)}, {{"sub", "sub", sub, nullptr, std::nullopt, {}}});
  EXPECT_EQ(TwoWayMarks::OfRow(*root).Content, C::Same);
  EXPECT_EQ(TwoWayMarks::Of(*root).Content, C::Differs);
  // Subfolder names differing in case only: Differs even with equal files.
  const auto renamed = Tree({}, {{"Sub", "sub", Tree({FilePair("x", "x", same)}), nullptr, std::nullopt, {}}});
  EXPECT_EQ(TwoWayMarks::Of(*renamed).Content, C::Differs);
  // An unreadable subfolder level without a certain difference: MaybeDiffers; the
  // one-sided listing of a one-sided folder is not walked.
  const auto maybe = Tree({}, {{"d", "d", Tree({FilePair("x", "x", same)}), nullptr, "A", {}}});
  EXPECT_EQ(TwoWayMarks::Of(*maybe).Content, C::MaybeDiffers);
  // The third member, the tree compared on both sides, is null, and the one-sided listing sits in
  // the fourth. The listed pair is equal, so Differs can come only from the folder missing on one
  // side.
  const auto oneSided = Tree({}, {{"gone", std::nullopt, nullptr, Tree({FilePair("x", "x", same)}), std::nullopt, {}}});
  EXPECT_EQ(TwoWayMarks::Of(*oneSided).Content, C::Differs);
  EXPECT_EQ(TwoWayMarks::Of(FolderComparison{SharedList<BookPairComparison>({FilePair("x", "x", same)})}).Content,
            C::Same);
}
