#include <gtest/gtest.h>

#include "Ruvex.Excel/Ooxml/CellTable.h"

namespace Ruvex::Excel {
namespace {

// The sheet builder appends comment-only cells to the table's list and then
// still looks up the cells that were read: those lookups must not be misled.
TEST(CellTableTests, LookupsSeeOnlyEnteredCellsAfterAppends) {
  CellTable table;
  table.Enter(0, 0, "a", std::nullopt, std::nullopt, true);
  table.Enter(0, 2, "c", std::nullopt, std::nullopt, false);
  for (int row = 0; row < 3; ++row) table.Cells().emplace_back(row, 1, "appended");
  EXPECT_EQ(table.Find(PositionKey(0, 2)), 1);
  EXPECT_EQ(table.Find(PositionKey(0, 0)), 0);
  EXPECT_EQ(table.Find(PositionKey(1, 1)), -1);
  EXPECT_TRUE(table.HasData(PositionKey(0, 0)));
  EXPECT_FALSE(table.HasData(PositionKey(0, 2)));
  EXPECT_EQ(table.EnteredCells().size(), 2u);

  // Out of order: the hash index covers the entered cells as well.
  CellTable unordered;
  unordered.Enter(3, 0, "late", std::nullopt, std::nullopt, true);
  unordered.Enter(1, 0, "early", std::nullopt, std::nullopt, true);
  unordered.Enter(3, 0, "again", std::nullopt, std::nullopt, false);
  EXPECT_EQ(unordered.Find(PositionKey(1, 0)), 1);
  ASSERT_EQ(unordered.Find(PositionKey(3, 0)), 0);
  EXPECT_EQ(unordered.Cells()[0].Content(), "again");
  EXPECT_TRUE(unordered.HasData(PositionKey(3, 0)));
}

}  // namespace
}  // namespace Ruvex::Excel
