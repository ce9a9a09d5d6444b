/*
 * Checks the result records themselves: when a sheet, workbook or folder comparison counts as
 * different, and when that difference is certain. Records are filled by hand rather than by
 * running a comparison, so each test controls exactly which evidence is present. Unread parts and
 * unknown cells count as possible differences, while one-sided items and real changes are certain.
 * The records nest, and a difference found deep inside shows in the ones that hold it. Further
 * tests cover copies that drop cell contents but keep the findings.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Testing;
using Ruvex::Core::Model::DefinedName;
using Ruvex::Core::Model::VbaModule;
using Ruvex::Core::Model::VbaModuleKind;

namespace {
// Sets only the two sheets and computes nothing. Even sheets with different cells show no
// difference until a test adds a list of findings.
SheetComparison::Ptr Plain(std::shared_ptr<const Sheet> a, std::shared_ptr<const Sheet> b) {
  auto c = std::make_shared<SheetComparison>();
  c->Sheets = {std::move(a), std::move(b)};
  return c;
}
}  // namespace

TEST(SheetComparison, DifferencesCertainAndUncertain) {
  // Copies the record that Plain returns, so the test can go on filling its fields.
  auto c = std::make_shared<SheetComparison>(*Plain(Grid("S", {{"a"}}), Grid("S", {{"a"}})));
  EXPECT_FALSE(c->HasDiff());
  EXPECT_FALSE(c->HasCertainDiff());
  EXPECT_TRUE(c->UnreadNotes().empty());

  // Only the A side of the pair is flagged as unknown, so only A lists an address: row 0, column 2
  // becomes "C1". An unknown value may equal "5", which makes this a difference but not a certain
  // one.
  c->UnknownCells = SharedList<UnknownCellPair>({{Cell(0, 2, ""), Cell(0, 2, "5"), true, false}});
  EXPECT_TRUE(c->HasDiff());
  EXPECT_FALSE(c->HasCertainDiff());
  EXPECT_EQ(c->UnknownAddressesA(), std::vector<std::string>{"C1"});
  EXPECT_TRUE(c->UnknownAddressesB().empty());

  // One certain finding is enough, even though the unknown cell is still there.
  c->MovedRows = SharedList<LineMatchQuality>({{1, 4, 2, 0}});
  EXPECT_TRUE(c->HasCertainDiff());
}

TEST(SheetComparison, UnreadNotesBySide) {
  auto a = Grid("S", {{"a"}});
  auto b = Grid("S", {{"a"}});
  // The record shares these sheet objects, so flags set on them after it is built still show up.
  // That is why the notes are asked for again after the later changes.
  b->SetObjectsUnreadable(true);
  auto c = std::make_shared<SheetComparison>(*Plain(a, b));
  auto notes = c->UnreadNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].Part, UnreadPart::Objects);
  EXPECT_EQ(*notes[0].Sides, std::vector<char>{'B'});
  EXPECT_TRUE(c->HasUnread());
  EXPECT_TRUE(c->HasDiff());
  EXPECT_FALSE(c->HasCertainDiff());
  a->SetObjectsUnreadable(true);
  a->SetChartsUnreadable(true);
  c->ChartsUncompared = true;
  notes = c->UnreadNotes();
  // Objects unread on both sides share one note naming A and B, while unread charts name A alone.
  // A chart comparison that failed belongs to neither side, so its list of sides is present but
  // empty.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(*notes[0].Sides, (std::vector<char>{'A', 'B'}));
  EXPECT_EQ(notes[1].Part, UnreadPart::Charts);
  EXPECT_EQ(*notes[1].Sides, std::vector<char>{'A'});
  EXPECT_EQ(notes[2].Part, UnreadPart::ChartComparison);
  EXPECT_TRUE(notes[2].Sides->empty());
}

TEST(SheetComparison, WithoutCellsKeepsEverythingReportsRead) {
  auto a = Grid("S", {{"a", "b"}, {"c"}},
                {Ruvex::Core::Model::SheetObject(Ruvex::Core::Model::SheetObjectKind::Shape, 0, 0, "box", "rect", 1, 1,
                                                 std::nullopt, std::nullopt)});
  SetCharts(*a, {Chart(0, 0, "T", {})});
  // Lies well outside the two-row grid, so that the row count after the cells are dropped shows
  // whether this position was kept.
  a->SetUncachedFormulaCells({{5, 5}});
  auto c = std::make_shared<SheetComparison>(*Plain(a, Grid("S", {{"a", "x"}})));
  c->DiffCells = SharedList<CellPair>({{Cell(0, 1, "b"), Cell(0, 1, "x")}});
  c->RedundantRows = {SharedRuns<int>({1}), SharedRuns<int>()};
  // The copy gets new sheet objects without cells, so the records are no longer equal, yet
  // everything found by the comparison is carried over. HasDiff must give the same answer before
  // and after.
  const auto kept = c->WithoutCells();
  EXPECT_FALSE(*kept == *c);  // other sheet objects
  EXPECT_EQ(kept->HasDiff(), c->HasDiff());
  EXPECT_TRUE(kept->Sheets.A->Cells().empty());
  // Six rows follow from the uncached formula cell at row index 5.
  EXPECT_EQ(kept->Sheets.A->RowCount(), 6);
  EXPECT_EQ(kept->Sheets.A->Objects(), a->Objects());
  EXPECT_EQ(kept->Sheets.A->Charts(), a->Charts());
  EXPECT_EQ(kept->Sheets.A->UncachedFormulaCells(), a->UncachedFormulaCells());
  // The lists of findings hold their own cells, so they stay usable after the sheets have lost
  // theirs.
  EXPECT_TRUE(kept->DiffCells == c->DiffCells);
  EXPECT_TRUE(kept->RedundantRows == c->RedundantRows);
  EXPECT_TRUE(kept->HasAnyChart());
}

TEST(BookComparison, DifferencesUnreadItemsAndCellFreeCopies) {
  BookComparison book;
  EXPECT_FALSE(book.HasDiff());
  // A pair with one name has no comparison, hence the null pointer; the missing partner is itself
  // a certain difference.
  book.SheetPairs = SharedList<SheetPairComparison>({{"Only", std::nullopt, nullptr}});
  EXPECT_TRUE(book.HasDiff());
  EXPECT_TRUE(book.HasCertainDiff());

  BookComparison names;
  // Nothing is recorded when both sides could be read.
  EXPECT_FALSE(UnreadItems<DefinedName>::Of(false, false, nullptr, nullptr));
  // Only B is unread. A was readable, so its null list is stored as an empty one, which keeps
  // "read, nothing there" apart from "not read".
  names.UnreadNames = UnreadItems<DefinedName>::Of(false, true, nullptr, nullptr);
  ASSERT_TRUE(names.UnreadNames->A);
  EXPECT_TRUE(names.UnreadNames->A->empty());
  EXPECT_TRUE(names.UnreadNames->UnreadB());
  ASSERT_EQ(names.UnreadNotes().size(), 1u);
  EXPECT_EQ(*names.UnreadNotes()[0].Sides, std::vector<char>{'B'});
  EXPECT_TRUE(names.HasDiff());
  EXPECT_FALSE(names.HasCertainDiff());
  // Unread names leave the count without a value, since zero would mean they were compared and
  // found equal.
  EXPECT_FALSE(names.NameDiffCount());

  // An Unknown name difference is certain only when the names differ.
  names.NameDiffs =
      SharedList<NameDiff>({{NameDiffKind::Unknown, DefinedName{"N", {}, "1"}, DefinedName{"N", {}, "1"}}});
  EXPECT_FALSE(names.HasCertainDiff());
  // "N" against "n" is a visible difference in spelling, so it is certain whatever the unknown
  // part turns out to be. The record still carries its unread names, which do not take that
  // certainty away.
  names.NameDiffs =
      SharedList<NameDiff>({{NameDiffKind::Unknown, DefinedName{"N", {}, "1"}, DefinedName{"n", {}, "1"}}});
  EXPECT_TRUE(names.HasCertainDiff());
  EXPECT_EQ(names.NameDiffCount(), 1);

  // The cell-free copy keeps one-sided entries and code-unit line sheets.
  BookComparison withCode;
  const auto lines = Plain(Grid("Module1", {{"Sub A()"}}), Grid("Module1", {{"Sub B()"}}));
  withCode.Modules = SharedList<ModuleComparison>(
      {ModuleComparison(VbaModule("Module1", VbaModuleKind::Standard, std::vector<std::string>{"Sub A()"}),
                        VbaModule("Module1", VbaModuleKind::Standard, std::vector<std::string>{"Sub B()"}), lines)});
  withCode.SheetPairs = SharedList<SheetPairComparison>(
      {{"Only", std::nullopt, nullptr}, {"S", "S", Plain(Grid("S", {{"1"}}), Grid("S", {{"2"}}))}});
  // Cells are dropped only from the sheet pairs. The one-sided entry has none to drop and stays
  // equal, and the module list is kept with its line cells, so source text can still be shown from
  // the copy.
  const auto kept = withCode.WithoutCells();
  EXPECT_TRUE((*kept->SheetPairs)[0] == (*withCode.SheetPairs)[0]);
  EXPECT_TRUE((*kept->SheetPairs)[1].Comparison->Sheets.A->Cells().empty());
  EXPECT_TRUE(kept->Modules == withCode.Modules);
  EXPECT_FALSE((*kept->Modules)->front().Lines()->Sheets.A->Cells().empty());
  // The count goes by the recorded line differences, not by the text: "Sub A()" and "Sub B()"
  // differ, but Plain recorded nothing.
  EXPECT_EQ(kept->ChangedModuleCount(), 0);  // Lines without differences here
}

TEST(FolderComparison, DifferencesOfPairsAndLevels) {
  // Present on both sides but without a result, only an error text. It is neither one-sided nor
  // certainly different, yet the folder holding it counts as different, so a failed pair cannot
  // pass as equal.
  const BookPairComparison failed{"a.xlsx", "a.xlsx", nullptr, "could not read", {}};
  EXPECT_FALSE(failed.HasCertainDiff());
  EXPECT_FALSE(failed.IsOnlyA());
  EXPECT_FALSE(failed.IsOnlyB());
  const FolderComparison folder{SharedList<BookPairComparison>({failed})};
  EXPECT_TRUE(folder.HasDiff());
  const BookPairComparison oneSided{"b.xlsx", std::nullopt, nullptr, std::nullopt, {}};
  EXPECT_TRUE(oneSided.HasCertainDiff());
  // The error text takes precedence over the missing B name, so this pair does not count as only
  // in A.
  EXPECT_FALSE((BookPairComparison{"b.xlsx", std::nullopt, nullptr, "x", {}}.IsOnlyA()));

  EXPECT_FALSE(TreeComparison{}.HasDiff());
  // A one-sided folder three levels down shows at every level above it.
  auto level3 = std::make_shared<TreeComparison>();
  // The chain runs from the root through "c" and "d" to "gone". The upper levels have no finding
  // of their own, so their HasDiff can be true only by asking the nested trees.
  level3->DirPairs = SharedList<DirPairComparison>({{"gone", std::nullopt, nullptr, nullptr, std::nullopt, {}}});
  auto level2 = std::make_shared<TreeComparison>();
  level2->DirPairs = SharedList<DirPairComparison>({{"d", "d", level3, nullptr, std::nullopt, {}}});
  TreeComparison root;
  root.DirPairs = SharedList<DirPairComparison>({{"c", "c", level2, nullptr, std::nullopt, {}}});
  EXPECT_TRUE(level2->HasDiff());
  EXPECT_TRUE(root.HasDiff());
  // Lists compare by identity.
  EXPECT_FALSE((FolderComparison{SharedList<BookPairComparison>({oneSided})}) ==
               (FolderComparison{SharedList<BookPairComparison>({oneSided})}));
}
