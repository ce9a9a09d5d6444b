/*
 * Checks what the three-way result records derive from their own fields, such as classes, results
 * and conflict counts. The books, sheets, files and folders are filled in by hand instead of by
 * comparing workbooks, so each expectation depends on a few known values. Classes found low down,
 * in a sheet or a file, have to reach the book or tree that holds them, and conflicts must be
 * counted once on the way up.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnits.h"
#include "Ruvex.Core/tests/Comparison/ThreeWay/ThreeWayFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using Ruvex::Core::Common::Side;
using C = ThreeWayClass;
using Ruvex::Core::Testing::ThreeWay::File;

TEST(ThreeWayBookComparison, UnreadStylesClassTheBook) {
  struct Case {
    const char* sides;
    std::optional<std::string> nameA, nameB;
    bool strikesInAOrB;
    C expected;
  };
  // A single unread side gives that side's unknown class and two give an unverified conflict. With
  // only the origin unread the result turns on strikes in A or B: none gives Same, some gives an
  // unverified conflict. If a side's name is missing as well, the other side's unknown class is
  // expected.
  const std::vector<Case> cases{
      {"O", "a", "b", true, C::ConflictUnverified},
      {"O", "a", "b", false, C::Same},
      {"OA", "a", "b", false, C::ConflictUnverified},
      {"AB", "a", "b", false, C::ConflictUnverified},
      {"A", "a", "b", false, C::AUnknown},
      {"B", "a", "b", false, C::BUnknown},
      {"", "a", "b", false, C::ConflictUnverified},
      {"O", "a", std::nullopt, false, C::AUnknown},
      {"O", std::nullopt, "b", false, C::BUnknown},
  };
  for (const auto& c : cases) {
    ThreeWayBookComparison book;
    book.UnreadStyles = UnreadStyles{UnreadNote::NormalizeSides(c.sides), "o", c.nameA, c.nameB, c.strikesInAOrB};
    EXPECT_EQ(book.StylesUnreadable(), c.expected) << c.sides;
    // The class of the unread styles has to come first in the book's list.
    EXPECT_EQ(book.Classes().front(), c.expected);
  }
  // Without unread styles there is no class at all, which differs from the class Same.
  EXPECT_FALSE(ThreeWayBookComparison().StylesUnreadable().has_value());
}

TEST(ThreeWayBookComparison, WithoutCellsKeepsTheChangeListsAndDropsTheCells) {
  using Ruvex::Core::Testing::ThreeWay::SheetOf;
  const auto o = SheetOf({{"a", "b"}}, "S"), a = SheetOf({{"a", "c"}}, "S");
  auto half = std::make_shared<BookComparison>();
  half->SheetPairs = SharedList<SheetPairComparison>({{"S", "S", ThreeWayUnits::Identity(o)}});
  ThreeWayBookComparison book;
  book.OA = book.OB = half;
  // The unit gets neither a B name nor an OB half, so it stands for a sheet that B no longer has.
  book.Sheets = SharedList<ThreeWayUnitComparison>(
      {ThreeWayUnits::Compose({.NameO = "S", .NameA = "S", .OA = ThreeWayUnits::Identity(o)})});
  book.Names = SharedList<ThreeWayNameChange>();
  // Only the origin is unread and neither side has strikes, so this part classes as Same. That is
  // the first of the two classes expected at the end; the B after it comes from the sheet without
  // a B name.
  book.UnreadStyles = UnreadStyles{UnreadNote::NormalizeSides("O"), "o", "a", "b", false};
  const auto copy = book.WithoutCells();
  EXPECT_TRUE(copy->Names == book.Names && copy->Modules == book.Modules && copy->UnreadStyles == book.UnreadStyles);
  // The cells have to go in the two-way half as well as in the composed sheet checked next, while
  // the row changes stay.
  EXPECT_TRUE(copy->OA->SheetPairs->front().Comparison->Sheets.A->Cells().empty());
  EXPECT_TRUE(copy->Sheets->front().Contents->O->Cells().empty());
  EXPECT_TRUE(copy->Sheets->front().Contents->Rows == book.Sheets->front().Contents->Rows);
  // Deleted in B: a rename class of its own, the presence in the classes.
  EXPECT_EQ(book.Classes(), (std::vector<C>{C::Same, C::B}));
}

TEST(ThreeWayTreeComparison, RenamesCountInTheTreeAndConflictsOnce) {
  // A file renamed in A only: no classes of its own, but the tree's result is A's.
  ThreeWayTreeComparison tree;
  // The names are given in the order origin, A, B, so only A's differs here.
  tree.Files = SharedList<ThreeWayFileComparison>({File("x.xlsx", "y.xlsx", "x.xlsx")});
  EXPECT_TRUE(tree.Files->front().Classes().empty());
  EXPECT_EQ(tree.Files->front().Rename(), C::A);
  EXPECT_EQ(tree.Classes(), std::vector<C>{C::A});
  EXPECT_EQ(tree.Result(), ThreeWayResult::AOnly);

  // Why a book is missing.
  ThreeWayFileComparison f = File("x", "x", std::nullopt);
  for (const auto reason : {ThreeWayMissingReason::BookUnreadable, ThreeWayMissingReason::FolderUnreadable}) {
    // A book that could not be read, or whose folder could not, may still exist, so it must not be
    // reported as deleted. A deleted folder, tried below, does count as a deletion of the book.
    f.Missing = ThreeWayMissing{Side::B, reason};
    EXPECT_FALSE(f.DeletedIn().has_value());
  }
  f.Missing = ThreeWayMissing{Side::B, ThreeWayMissingReason::FolderDeleted};
  EXPECT_EQ(f.DeletedIn(), Side::B);
  f.Error = "unreadable";
  f.Unreadable = C::ConflictUnverified;
  EXPECT_TRUE(f.IsError());
  // The unverified class counts as a conflict too, and a file that is both missing and in error
  // still counts once.
  EXPECT_EQ(f.ConflictCount(), 1);

  // A conflict deep in nested folders is counted once at the root.
  auto inner = std::make_shared<ThreeWayTreeComparison>();
  inner->Files = SharedList<ThreeWayFileComparison>({File("c", "c", "c", C::Conflict)});
  auto middle = std::make_shared<ThreeWayTreeComparison>();
  ThreeWayDirComparison dir;
  dir.NameO = dir.NameA = dir.NameB = "inner";
  dir.Contents = inner;
  // The list takes a copy of dir, so the same variable can be given new names and contents for the
  // outer level without altering this one.
  middle->Dirs = SharedList<ThreeWayDirComparison>({dir});
  ThreeWayTreeComparison root;
  dir.NameO = dir.NameA = dir.NameB = "middle";
  dir.Contents = middle;
  root.Dirs = SharedList<ThreeWayDirComparison>({dir});
  EXPECT_EQ(root.ConflictCount(), 1);
  EXPECT_TRUE(root.HasDiff());
}
