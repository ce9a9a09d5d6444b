#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Full-precision numbers take their texts from the table's shared blocks:
// the cells keep them once the table is gone, also where a later entry at a
// position replaced one, or a formula or strike made it a cell of extras.
TEST(CellTableTests, LongTextsOutliveTheTableThatPackedThem) {
  const auto number = [](int row) { return "-" + std::to_string(row) + ".1234567890123457"; };
  std::vector<Core::Model::Cell> cells;
  {
    CellTable table;
    for (int row = 0; row < 3000; ++row) {
      ContentText content;
      const std::string text = number(row);
      content.Borrowed = text;  // the reader's buffer, gone after the call
      ASSERT_TRUE(table.TryAppend(row, 0, std::move(content), std::nullopt, true));
    }
    table.Enter(1, 0, "replaced and long enough", std::nullopt, std::nullopt, true);
    table.Enter(3000, 0, number(3000), "R1C1", std::nullopt, true);
    table.Enter(3001, 0, number(3001), std::nullopt, "0-3", true);
    EXPECT_EQ(table.Cells()[3000].Formula(), "R1C1");
    EXPECT_EQ(table.Cells()[3001].Strikes(), "0-3");
    cells = std::move(table.Cells());
  }
  ASSERT_EQ(cells.size(), 3002u);
  for (int row = 0; row < 3002; ++row)
    EXPECT_EQ(cells[static_cast<std::size_t>(row)].Content(), row == 1 ? "replaced and long enough" : number(row));
}

}  // namespace
}  // namespace Ruvex::Excel
