/*
 * Checks cells and the sheets that hold them. Cells are tested as values whose content may be
 * their own text or a shared one, with optional comment, formula, strikes, link and tip. Sheets
 * are tested for their extent, for the input they refuse, and for the reduced copies that share
 * objects and charts with their source. Rows and columns are zero-based throughout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Model/Sheet.h"

using namespace Ruvex::Core::Model;
using Ruvex::Core::Common::ArgumentException;
using Ruvex::Core::Common::ArgumentOutOfRangeException;

TEST(Cell, EmptinessEqualityAndText) {
  // A link or a formula alone makes a cell non-empty. A tip or strikes alone do not.
  EXPECT_FALSE(Cell(0, 0, "", std::nullopt, std::nullopt, std::nullopt, "https://x").IsEmpty());
  EXPECT_FALSE(Cell(0, 0, "", std::nullopt, "=1").IsEmpty());
  EXPECT_TRUE(Cell(0, 0, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "tip").IsEmpty());
  EXPECT_TRUE(Cell(0, 0, "", std::nullopt, std::nullopt, "0-1").IsEmpty());

  const Cell a(1, 2, "x", "n", std::nullopt, std::nullopt, "Sheet2!A1", "t1");
  const Cell b(1, 2, "x", "n", std::nullopt, std::nullopt, "Sheet2!A1", "t2");
  // The two cells differ only in the tip, which therefore takes part in equality.
  EXPECT_NE(a, b);
  EXPECT_EQ(a, Cell(1, 2, "x", "n", std::nullopt, std::nullopt, "Sheet2!A1", "t1"));
  EXPECT_EQ(std::hash<Cell>{}(a), std::hash<Cell>{}(Cell(a)));
  EXPECT_NE(Cell(0, 0, "x"), Cell(0, 0, "x", ""));  // an empty comment is still a comment
  EXPECT_EQ(a.ToString(), "C2: x [link: Sheet2!A1] [comment: n]");
  EXPECT_EQ(a.Address(), "C2");

  EXPECT_THROW(Cell(-1, 0, ""), ArgumentOutOfRangeException);
  EXPECT_THROW(Cell(0, -1, ""), ArgumentOutOfRangeException);
}

TEST(Cell, SharedContentBehavesAsOwnText) {
  auto text = Cell::SharedText("a text longer than the small-string buffer");
  // Dereferencing the handle passes the characters, so this cell holds its own text, while the
  // next two refer to the shared one.
  const Cell plain(3, 1, *text);
  const Cell shared(3, 1, text);
  const Cell sharedWithExtras(3, 1, text, "note", "R1C1", "0-1", "Sheet2!A1", "tip");
  // Comparing data pointers proves the sharing; equal content alone would not.
  EXPECT_EQ(shared.Content().data(), (*text).data());  // referred to, not copied
  EXPECT_EQ(shared, plain);
  EXPECT_EQ(std::hash<Cell>{}(shared), std::hash<Cell>{}(plain));
  EXPECT_EQ(sharedWithExtras, Cell(3, 1, *text, "note", "R1C1", "0-1", "Sheet2!A1", "tip"));
  EXPECT_EQ(sharedWithExtras.WithoutStrikes(), Cell(3, 1, *text, "note", "R1C1", std::nullopt, "Sheet2!A1", "tip"));
  EXPECT_EQ(shared.ToString(), "B4: " + std::string(*text));
  EXPECT_FALSE(shared.IsEmpty());
  // Emptiness looks at the shared characters, not at whether a handle is present.
  EXPECT_TRUE(Cell(0, 0, Cell::SharedText("")).IsEmpty());

  // The cells keep the text alive, through copies and moves too.
  std::vector<Cell> kept{shared, sharedWithExtras.WithoutStrikes()};
  Cell moved = std::move(kept[0]);
  const std::string expected(*text);
  // Dropping the local handle leaves the cells as the only owners, which is why the expected text
  // was copied out first.
  text = nullptr;
  EXPECT_EQ(moved.Content(), expected);
  EXPECT_EQ(kept[1].Content(), expected);
  EXPECT_EQ(kept[1].Comment(), "note");

  // A default-made handle refers to no text and is refused, unlike a handle to an empty text.
  EXPECT_THROW(Cell(0, 0, Cell::SharedText()), ArgumentException);
}

// Cells hold their content in one of several forms (own text, shared text,
// either with extras); copies, moves and assignments between any two forms
// keep the position and every part, and a moved-from cell stays usable.
TEST(Cell, CopiesMovesAndAssignmentsAcrossContentForms) {
  const std::string longText = "a text longer than the small-string buffer";
  auto text = Cell::SharedText(longText);
  // Rows 1048575 and column 16383 are the last zero-based positions of an xlsx sheet, so the forms
  // also show that extreme positions survive every copy and move.
  const std::vector<Cell> forms{
      Cell(0, 0, "x"),
      Cell(5, 16383, longText),
      Cell(7, 2, longText, "note", "R1C1", "0-2", "Sheet2!A1", "tip"),
      Cell(1048575, 3, text),
      Cell(2, 4, text, std::nullopt, "R[1]C"),
  };
  // From here on the shared text lives only through the cells in the list.
  text = nullptr;
  for (const Cell& from : forms) {
    for (const Cell& to : forms) {
      Cell copied = to;
      copied = from;
      EXPECT_EQ(copied, from);
      EXPECT_EQ(copied.Address(), from.Address());
      // The move empties its source, so it works on a copy and leaves the list intact for later
      // rounds.
      Cell source = from;
      Cell moved = to;
      moved = std::move(source);
      EXPECT_EQ(moved, from);
      EXPECT_EQ(moved.Column(), from.Column());
      // A moved-from cell keeps its row and column but has lost its comment.
      EXPECT_EQ(source.Row(), from.Row());
      EXPECT_EQ(source.Column(), from.Column());
      EXPECT_FALSE(source.Comment());
      source = to;  // a moved-from cell takes a new value
      EXPECT_EQ(source, to);
    }
    Cell self = from;
    // Going through the address keeps compilers from warning about a plain self-assignment.
    self = *&self;
    EXPECT_EQ(self, from);
  }
  // Column 16383 is XFD and row 5 prints as 6.
  EXPECT_EQ(forms[1].Address(), "XFD6");
  EXPECT_EQ(forms[3].Content(), longText);
  EXPECT_EQ(forms[2].WithoutStrikes(), Cell(7, 2, longText, "note", "R1C1", std::nullopt, "Sheet2!A1", "tip"));
}

TEST(Sheet, ExtentCoversCellsAndUncachedFormulas) {
  auto empty = std::make_shared<Sheet>("S", std::vector<Cell>{}, nullptr);
  EXPECT_EQ(empty->RowCount(), 0);
  EXPECT_EQ(empty->ColumnCount(), 0);
  // The position (4, 2) lies outside a sheet without cells, so it alone sets the extent to 5 rows
  // and 3 columns.
  empty->SetUncachedFormulaCells({{4, 2}});
  EXPECT_EQ(empty->RowCount(), 5);
  EXPECT_EQ(empty->ColumnCount(), 3);

  Sheet sheet("S", {Cell(9, 1, "a"), Cell(2, 7, "b")}, nullptr);
  sheet.SetUncachedFormulaCells({{0, 0}});  // never narrows
  // The extent takes the largest row and column separately: row 9 from one cell and column 7 from
  // the other give 10 by 8.
  EXPECT_EQ(sheet.RowCount(), 10);
  EXPECT_EQ(sheet.ColumnCount(), 8);
  EXPECT_EQ(sheet.Kind(), SheetKind::Worksheet);
  EXPECT_EQ(sheet.Objects(), nullptr);
  EXPECT_EQ(sheet.Charts(), nullptr);
  EXPECT_THROW(sheet.SetUncachedFormulaCells({{-1, 0}}), ArgumentOutOfRangeException);
}

TEST(Sheet, RefusesDuplicatePositionsAndEmptyNames) {
  // A try block is used because the parameter name and the message are checked, not only the
  // exception type.
  try {
    Sheet("S", {Cell(0, 0, "a"), Cell(1, 1, "b"), Cell(1, 1, "c")}, nullptr);
    FAIL();
  } catch (const ArgumentException& e) {
    // The parameter name tells this refusal apart from the one for an empty sheet name below.
    EXPECT_EQ(e.ParamName(), "cells");
    EXPECT_EQ(e.Message(), "セル位置が重複しています: B2");
  }
  try {
    Sheet("", {}, nullptr);
    FAIL();
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "name");
  }
}

TEST(Sheet, CopiesWithoutCellsOrStrikesShareTheRest) {
  auto objects = std::make_shared<const std::vector<SheetObject>>(std::vector<SheetObject>{
      SheetObject(SheetObjectKind::Shape, 0, 0, "t", "rect", 1, 1, std::nullopt, std::nullopt)});
  auto charts = std::make_shared<const std::vector<SheetChart>>();
  auto built = std::make_shared<Sheet>(
      "S", std::vector<Cell>{Cell(3, 4, "abc", std::nullopt, std::nullopt, "0-1"), Cell(0, 0, "plain")}, objects);
  built->SetCharts(charts);
  built->SetChartsUnreadable(false);
  built->SetUncachedFormulaCells({{6, 0}});
  // Held as pointer to const, so the reduced copies below are made through the read-only
  // interface.
  std::shared_ptr<const Sheet> sheet = built;

  auto noCells = sheet->WithoutCells();
  EXPECT_NE(noCells, sheet);
  EXPECT_TRUE(noCells->Cells().empty());
  // The extent outlives the cells: row 6 comes from the uncached formula and column 4 from the
  // removed cell, giving 7 by 5.
  EXPECT_EQ(noCells->RowCount(), 7);
  EXPECT_EQ(noCells->ColumnCount(), 5);
  EXPECT_EQ(noCells->Objects(), objects);
  EXPECT_EQ(noCells->Charts(), charts);
  // With nothing left to remove, the same sheet is returned instead of another copy.
  EXPECT_EQ(noCells->WithoutCells(), noCells);
  EXPECT_EQ(noCells->UncachedFormulaCells(), sheet->UncachedFormulaCells());

  auto noStrikes = sheet->WithoutCellStrikes();
  ASSERT_EQ(noStrikes->Cells().size(), 2u);
  // Only the strikes go; position, content and the order of the cells stay.
  EXPECT_EQ(noStrikes->Cells()[0], Cell(3, 4, "abc"));
  EXPECT_EQ(noStrikes->Cells()[1], Cell(0, 0, "plain"));
  EXPECT_EQ(noStrikes->Name(), "S");
  EXPECT_EQ(noStrikes->WithoutCellStrikes(), noStrikes);
}
