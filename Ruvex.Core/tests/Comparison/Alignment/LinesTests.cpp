/*
 * Checks how sheet cells become the lines that alignment compares. Cells go from SheetBuilder into
 * a SheetGrid, which serves them by position, row or column; LineBuilder then turns one axis of
 * the grid into lines of tokens, with a CrossAxisMap side deciding which cells of the other axis
 * take part and under which number. Expected results are mostly computed again here in a plain,
 * slow way, so sorting shortcuts and parallel building are measured against a simple reference.
 * The last test covers the cell keys and equality rules of CellMatch on single cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/CrossAxisMap.h"
#include "Ruvex.Core/Comparison/Alignment/LineBuilder.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"
#include "Ruvex.Core/tests/Comparison/SheetBuilder.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Model::Cell;

namespace {
// Builds lines with content ids that are local to this call, so ids from two calls agree only if
// both meet the texts in the same order. An empty side leaves no cell out.
LineList Build(const SheetGrid& grid, Axis axis, const CrossAxisMap::Side& side, bool contentKeyed, bool mapCross) {
  std::map<std::string, int> ids;
  return LineBuilder::Build(
      axis, axis == Axis::Row ? Axis::Column : Axis::Row, grid, side, contentKeyed,
      [](const Cell&) {
        // A content weight of 1 and nothing else makes a line's weight equal its number of tokens,
        // which the tests below rely on.
        return LineBuilder::Weights{1, 0, 0};
      },
      [&](std::string_view text) {
        // The size is read before the insertion, so new texts get 0, 1, 2 and so on, while a known
        // text keeps its first id. For "y", "x", "y" the ids are 0, 1, 0.
        return ids.try_emplace(std::string(text), static_cast<int>(ids.size())).first->second;
      },
      mapCross, nullptr);
}

// Keeps the token order, so a test sees both which cells took part and how they were sorted.
std::vector<int> Crosses(const LineRef& line) {
  std::vector<int> crosses;
  for (const auto& token : line->Tokens()) crosses.push_back(token.CrossIndex);
  return crosses;
}
}  // namespace

TEST(SheetGrid, IndexesCellsByPositionRowAndColumn) {
  // Row 2 is given with column 1 before column 0, so the checks below fail if the grid merely
  // keeps the order of input.
  const SheetGrid grid(SheetBuilder::FromCells({Cell(2, 1, "c"), Cell(0, 3, "a"), Cell(2, 0, "b"), Cell(0, 1, "d")}));
  EXPECT_EQ(grid.Find(2, 0)->Content(), "b");
  EXPECT_EQ(grid.Find(1, 1), nullptr);
  ASSERT_EQ(grid.Row(2).size(), 2u);
  EXPECT_EQ(grid.Row(2)[0].Content(), "b");  // sorted by column
  EXPECT_EQ(grid.Column(1)[0].Content(), "d");
  EXPECT_TRUE(grid.Row(1).empty());
  // An index past the last row gives an empty range, just as the gap at row 1 does, so callers
  // need no bounds check.
  EXPECT_TRUE(grid.Row(99).empty());
  // Lines without cells are left out: row 1 here, and column 2 below.
  EXPECT_EQ(grid.RowIndexes(), (std::vector<int>{0, 2}));
  EXPECT_EQ(grid.ColumnIndexes(), (std::vector<int>{0, 1, 3}));
  EXPECT_THROW(SheetGrid(nullptr), Ruvex::Core::Common::ArgumentNullException);
}

// Whatever order the cells come in, a row lists its cells by column and a
// column by row; only a table without holes, row by row, is walked down its
// columns by width.
TEST(SheetGrid, ReadsCellsInAnyOrderAsRowsAndColumns) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> places;
    bool fillsRows;
  };
  // The first case starts at column 1, so a full table need not begin at column 0. The others each
  // break one condition and must take the general path.
  const std::vector<Case> cases{
      {"table", {{0, 1}, {0, 2}, {1, 1}, {1, 2}}, true},
      {"table with a hole", {{0, 1}, {0, 2}, {1, 1}}, false},
      {"earlier column in a row", {{0, 2}, {0, 1}, {1, 1}, {1, 2}}, false},
      {"earlier row", {{1, 1}, {1, 2}, {0, 1}, {0, 2}}, false},
      {"rows of other columns", {{0, 0}, {0, 1}, {1, 1}, {1, 2}}, false},
      {"rows apart", {{0, 0}, {3, 0}, {3, 1}, {0, 1}}, false},
  };
  for (const Case& c : cases) {
    std::vector<Cell> cells;
    // A cell's text is its place in the input list, so a wrong order shows which cell went astray.
    for (std::size_t k = 0; k < c.places.size(); ++k)
      cells.emplace_back(c.places[k].first, c.places[k].second, std::to_string(k));
    const SheetGrid grid(SheetBuilder::FromCells(cells));
    EXPECT_EQ(grid.ColumnsFillRows(), c.fillsRows) << c.name;
    // The cells of each line as the list gives them, sorted stably by the other coordinate.
    const auto expected = [&](bool byRow, int line) {
      std::vector<std::string> texts;
      std::vector<std::size_t> order;
      for (std::size_t k = 0; k < c.places.size(); ++k)
        if ((byRow ? c.places[k].first : c.places[k].second) == line) order.push_back(k);
      // In "rows apart", column 1 holds entry 2 at row 3 and entry 3 at row 0, so the expected
      // texts are "3", "2".
      std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return byRow ? c.places[x].second < c.places[y].second : c.places[x].first < c.places[y].first;
      });
      for (const std::size_t k : order) texts.push_back(std::to_string(k));
      return texts;
    };
    const auto texts = [](const CellRange& range) {
      std::vector<std::string> out;
      for (const Cell& cell : range) out.emplace_back(cell.Content());
      return out;
    };
    std::vector<int> rows, columns;
    // Five lines reach past the largest index used, 3, so empty lines inside and beyond the sheet
    // are compared too.
    for (int line = 0; line < 5; ++line) {
      EXPECT_EQ(texts(grid.Row(line)), expected(true, line)) << c.name << ", row " << line;
      EXPECT_EQ(texts(grid.Column(line)), expected(false, line)) << c.name << ", column " << line;
      if (!expected(true, line).empty()) rows.push_back(line);
      if (!expected(false, line).empty()) columns.push_back(line);
    }
    EXPECT_EQ(grid.RowIndexes(), rows) << c.name;
    EXPECT_EQ(grid.ColumnIndexes(), columns) << c.name;
  }
}

TEST(LineBuilder, ExtentEmptyLinesAndCrossPairing) {
  EXPECT_TRUE(Build(SheetGrid(SheetBuilder::FromCells({})), Axis::Row, {}, false, false).empty());
  // A single cell at row 5 gives six lines, since lines are indexed by row number and the rows
  // before it must still be there.
  const auto lone = Build(SheetGrid(SheetBuilder::FromCells({Cell(5, 0, "x")})), Axis::Row, {}, false, false);
  ASSERT_EQ(lone.size(), 6u);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(lone[r], Line::Empty());

  // Columns: 0-0 matched, 1 only in A, 2-1 matched, 3 only in A; column 5 is beyond the pairing.
  const Pairing columns{{0, 0}, {1, -1}, {2, 1}, {3, -1}, {-1, 2}};
  // Both sides of a match carry the same number, which makes their tokens comparable: the match
  // 2-1 gives 1 to column 2 of A and to column 1 of B. Unmatched columns get -1.
  const auto map = CrossAxisMap::Of(&columns);
  EXPECT_EQ(map.A().Values(), (std::vector<int>{0, -1, 1, -1}));
  EXPECT_EQ(map.B().Values(), (std::vector<int>{0, 1, -1}));
  const SheetGrid grid(SheetBuilder::FromRows({{"a", "b", "c", "d", "", "f"}}));
  // Mapped, columns 0 and 2 appear as 0 and 1, and column 5 drops out because it has no pair
  // number. Unmapped, below, the one-sided columns 1 and 3 still drop out, but column 5 stays
  // under its own index.
  EXPECT_EQ(Crosses(Build(grid, Axis::Row, map.A(), false, true)[0]), (std::vector<int>{0, 1}));
  EXPECT_EQ(Crosses(Build(grid, Axis::Row, map.A(), false, false)[0]), (std::vector<int>{0, 2, 5}));
  EXPECT_TRUE(CrossAxisMap::Of(nullptr).A().Values().empty());
}

TEST(LineBuilder, ContentKeyedTokensSortByContentThenPosition) {
  const SheetGrid grid(SheetBuilder::FromRows({{"y", "x", "y", "x"}}));
  const auto line = Build(grid, Axis::Row, {}, true, false)[0];
  ASSERT_EQ(line->Tokens().size(), 4u);
  EXPECT_EQ(line->Tokens()[0].ContentId, line->Tokens()[1].ContentId);
  // "y" was met first and has id 0, so its positions 0 and 2 come before positions 1 and 3 of "x".
  // The order follows the ids, not the alphabet.
  EXPECT_EQ(Crosses(line), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(line->Weight(), 4.0);
}

TEST(LineBuilder, LinesOfEveryLengthSortLikeAStableSortByContent) {
  // Short lines sort numbers and gather, long ones radix-sort the tokens
  // themselves; few distinct texts take one pass, many two. Each sheet's
  // second column is shorter than its first, and both are long or both short.
  struct Case {
    int cells;
    int distinct;
  };
  for (const Case c :
       {Case{40, 7}, Case{64, 3}, Case{5'000, 4'000}, Case{16'385, 1}, Case{20'000, 50}, Case{40'000, 30'000}}) {
    // Keeps the second column above 16,384 cells whenever the first is: 20,000 gives 16,385 +
    // 3,615 / 3 = 17,590, while 5,000 gives 2,500. For 16,385 both columns come out equally long.
    const int shorter = c.cells > 16'384 ? 16'385 + (c.cells - 16'385) / 3 : c.cells / 2;
    std::vector<std::vector<std::string>> rows;
    std::uint32_t state = 12345;
    auto text = [&] {
      // Unsigned arithmetic wraps, so the fixed seed gives the same texts on every run. The low
      // bits of such a generator repeat quickly, hence the shift by 8 before the remainder.
      state = state * 1664525u + 1013904223u;
      return "t" + std::to_string((state >> 8) % static_cast<std::uint32_t>(c.distinct));
    };
    for (int r = 0; r < c.cells; ++r) {
      rows.push_back({text()});
      if (r < shorter) rows.back().push_back(text());
    }
    const SheetGrid grid(SheetBuilder::FromRows(rows));
    // The two builds number their texts separately; comparing their tokens below therefore also
    // requires that both meet the cells in the same order.
    const LineList byContent = Build(grid, Axis::Column, {}, true, false);
    const LineList byPosition = Build(grid, Axis::Column, {}, false, false);
    for (std::size_t column = 0; column < 2; ++column) {
      std::vector<LineToken> expected = byPosition[column]->Tokens().ToVector();
      // Stability keeps equal contents in order of position, so the comparison also catches a sort
      // that mixes up ties.
      std::stable_sort(expected.begin(), expected.end(),
                       [](const LineToken& x, const LineToken& y) { return x.ContentId < y.ContentId; });
      EXPECT_EQ(byContent[column]->Tokens().ToVector(), expected) << c.cells << " cells, column " << column;
      EXPECT_EQ(byContent[column]->Weight(), static_cast<double>(column == 0 ? c.cells : shorter));
    }
  }
}

// A tall sheet's columns make their tokens run by run side by side: the
// lines are those of one thread, with cells of one-sided and unmentioned rows
// left out on both sides of the runs' borders.
TEST(LineBuilder, LongLinesMadeSideBySideAreThoseOfOneThread) {
  constexpr int Rows = 100'000, Shorter = 70'000, Mentioned = 90'000;
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < Rows; ++r) {
    rows.push_back({"a" + std::to_string(r % 977)});
    if (r < Shorter) rows.back().push_back("b" + std::to_string(r % 13));
  }
  const SheetGrid grid(SheetBuilder::FromRows(rows));
  std::vector<int> values;
  // Pair numbers advance on paired rows alone: rows 0, 1, 2 get 0, 1, 2, row 3 is one-sided, and
  // row 4 gets 3. Rows from 90,000 on are not in the map at all.
  for (int r = 0, pair = 0; r < Mentioned; ++r)
    values.push_back(r % 7 == 3 || (r >= 32'760 && r < 32'800) ? CrossAxisMap::OneSided : pair++);
  // Rows 40,000 to 40,099 paired last, as a moved block is: lines keyed by
  // the pairs then come out of order across.
  const int moved = values[40'000];
  for (int r = 40'000; r < 40'100; ++r)
    if (values[static_cast<std::size_t>(r)] >= 0) values[static_cast<std::size_t>(r)] += 1'000'000 - moved;
  const CrossAxisMap::Side side(values);
  auto build = [&](int processors, bool contentKeyed, bool mapCross) {
    // Lives until the lambda returns, so the processor count covers this one build.
    Ruvex::Core::Common::ProcessorCount::Override count(processors);
    return LineBuilder::BuildWith(Axis::Column, grid, side, contentKeyed, mapCross,
                                  [](std::size_t, int row, int column) {
                                    // The token depends on row and column alone, so it comes out
                                    // the same whichever thread asks for it and in whatever order.
                                    // CrossIndex is left for the builder to fill in, which the
                                    // expected tokens below check.
                                    LineToken token;
                                    token.ContentId = (row * 7 + column) % 1000;
                                    token.WContent = 1;
                                    return token;
                                  });
  };
  for (const bool contentKeyed : {false, true})
    for (const bool mapCross : {false, true}) {
      const LineList one = build(1, contentKeyed, mapCross), four = build(4, contentKeyed, mapCross);
      ASSERT_EQ(four.size(), one.size());
      for (std::size_t column = 0; column < one.size(); ++column) {
        const std::string what =
            "column " + std::to_string(column) + (contentKeyed ? ", by content" : "") + (mapCross ? ", mapped" : "");
        EXPECT_EQ(four[column]->Tokens().ToVector(), one[column]->Tokens().ToVector()) << what;
        // Content-keyed lines are compared between the two processor counts only; the reference
        // list below is in order of position.
        if (contentKeyed) continue;
        // By position: the cells taking part, in order across.
        std::vector<LineToken> expected;
        for (int r = 0; r < (column == 0 ? Rows : Shorter); ++r) {
          int cross = r;
          if (r < Mentioned && values[static_cast<std::size_t>(r)] == CrossAxisMap::OneSided) continue;
          if (mapCross) {
            // Row 95,000 lies beyond the map: it has no pair number and drops out here, but keeps
            // 95,000 as its index when unmapped.
            cross = r < Mentioned ? values[static_cast<std::size_t>(r)] : -1;
            if (cross < 0) continue;
          }
          LineToken token;
          token.CrossIndex = cross;
          token.ContentId = (r * 7 + static_cast<int>(column)) % 1000;
          token.WContent = 1;
          expected.push_back(token);
        }
        // Needed for the moved block, whose numbers from 1,000,000 on belong at the end. No two
        // tokens of a line share a cross index, so the sort need not be stable.
        std::sort(expected.begin(), expected.end(),
                  [](const LineToken& x, const LineToken& y) { return x.CrossIndex < y.CrossIndex; });
        EXPECT_EQ(one[column]->Tokens().ToVector(), expected) << what;
      }
    }
}

TEST(CellMatch, KeysAndDataEquality) {
  const Cell emptyFormula(0, 0, "5", std::nullopt, "");
  // With the flag true, a formula that is present becomes the key; the cell two lines down has
  // none and falls back to its content.
  EXPECT_EQ(CellMatch::Key(emptyFormula, true), "");
  EXPECT_EQ(CellMatch::Key(emptyFormula, false), "5");
  EXPECT_EQ(CellMatch::Key(Cell(0, 0, "5"), true), "5");

  const Cell a(0, 0, "v", "note 1"), b(0, 0, "v", "note 2");
  EXPECT_TRUE(CellMatch::DataEqualsExceptComment(a, b, false, true));
  EXPECT_FALSE(CellMatch::DataEquals(a, b, false));
  const Cell struck(0, 0, "v", std::nullopt, std::nullopt, "0-1"), plain(0, 0, "v");
  // The cells differ only in the sixth constructor argument, which counts when the last flag is
  // true and is ignored when it is false.
  EXPECT_TRUE(CellMatch::DataEqualsExceptComment(struck, plain, false, false));
  EXPECT_FALSE(CellMatch::DataEqualsExceptComment(struck, plain, false, true));
  const Cell tip1(0, 0, "v", std::nullopt, std::nullopt, std::nullopt, "u", "t1");
  const Cell tip2(0, 0, "v", std::nullopt, std::nullopt, std::nullopt, "u", "t2");
  // Content and "u" agree, so the differing last argument alone must make the cells unequal.
  EXPECT_FALSE(CellMatch::DataEquals(tip1, tip2, false));
}
