// Reading large sheets (in pieces side by side, once for two equal sheets,
// in any cell order) must give the ids and weights one plain reading gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/TextInterner.h"
#include "Ruvex.Core/tests/Comparison/SheetBuilder.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Common::ProcessorCount;
using Ruvex::Core::Model::Cell;

namespace {

// Enough cells for the reading to split into pieces.
std::vector<Cell> ManyRandomCells(std::mt19937& random, int rows, int columns) {
  std::vector<Cell> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      if (random() % 20 == 0) continue;
      const std::string content =
          random() % 50 == 0 ? "" : "t" + std::to_string(random() % (r < rows / 2 ? 500 : 5000));
      Cell::OptText comment, link;
      if (random() % 100 == 0) comment = "n" + std::to_string(random() % 30);
      if (random() % 100 == 0) link = "t" + std::to_string(random() % 30);
      if (content.empty() && !comment && !link) comment = "only";
      cells.emplace_back(r, c, content, comment, std::nullopt, std::nullopt, link);
    }
  return cells;
}

constexpr int ManyRows = 120, ManyColumns = 300;

// Ids as one reading in order hands them out: sheet A's cells, then B's.
struct PlainIds {
  std::unordered_map<std::string, int> ids;
  std::vector<std::array<int, 3>> at[2];  // by row * ManyColumns + column: content, comment, link
  void Read(const std::vector<Cell>& cells, int side) {
    auto intern = [&](std::string_view text) {
      return ids.try_emplace(std::string(text), static_cast<int>(ids.size())).first->second;
    };
    at[side].assign(ManyRows * ManyColumns, {-2, -2, -2});
    for (const Cell& cell : cells) {
      const int content = intern(cell.Content());
      const int comment = cell.Comment() ? intern(*cell.Comment()) : -1;
      const int link = cell.Link() ? intern(*cell.Link()) : -1;
      at[side][static_cast<std::size_t>(cell.Row() * ManyColumns + cell.Column())] = {content, comment, link};
    }
  }
};

// Equal sheets weigh alike unless their weight factors differ.
void ExpectPlainReading(const std::vector<Cell>& cellsA, const std::vector<Cell>& cellsB, int processors,
                        bool sameCells, bool factorForB, const char* what) {
  ProcessorCount::Override count(processors);
  const SheetGrid a(SheetBuilder::FromCells(cellsA, "A")), b(SheetBuilder::FromCells(cellsB, "B"));
  ComparisonOptions options;
  if (factorForB) options.RowWeightFactorsB = WeightFactorMap(std::map<int, double>{{3, 2.0}});
  ProductLineCostModel model(options, true);
  EXPECT_EQ(model.SidesAreEqualAndExact(a, b), sameCells && !factorForB) << what;
  PlainIds plain;
  plain.Read(cellsA, 0), plain.Read(cellsB, 1);
  const auto problem = model.Build(Axis::Row, a, b, nullptr);
  int side = 0;
  for (const auto* lines : {&problem.LinesA, &problem.LinesB}) {
    for (std::size_t row = 0; row < lines->size(); ++row)
      for (const LineToken& token : (*lines)[row]->Tokens())
        ASSERT_EQ((std::array<int, 3>{token.ContentId, token.CommentId, token.LinkId}),
                  plain.at[side][row * ManyColumns + static_cast<std::size_t>(token.CrossIndex)])
            << what << " at " << row << "," << token.CrossIndex;
    ++side;
  }
  for (const bool isA : {true, false}) {
    const SheetGrid& grid = isA ? a : b;
    EXPECT_EQ(model.CellWeights(grid, isA),
              ProductLineCostModel::ComputeCellWeights(
                  grid, options.UseRarityWeight, false, isA ? options.RowWeightFactorsA : options.RowWeightFactorsB,
                  isA ? options.ColumnWeightFactorsA : options.ColumnWeightFactorsB, options.RarityLengthCap))
        << what;
  }
}

}  // namespace

TEST(SheetReading, PiecesEqualSheetsAndCellOrderGiveThePlainReading) {
  std::mt19937 random(5);
  const std::vector<Cell> cells = ManyRandomCells(random, ManyRows, ManyColumns);
  std::vector<Cell> changed = cells;
  changed[changed.size() - 7] = Cell(changed[changed.size() - 7].Row(), changed[changed.size() - 7].Column(), "new");
  std::vector<Cell> shuffled = cells;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  ExpectPlainReading(cells, cells, 4, true, false, "equal sheets");
  ExpectPlainReading(cells, cells, 4, true, true, "equal sheets, B weighed apart");
  ExpectPlainReading(cells, changed, 4, false, false, "one cell changed");
  ExpectPlainReading(shuffled, cells, 4, false, false, "cells out of order");
  // B's own texts, comments and links come in among those A brought.
  std::mt19937 other(6);
  const std::vector<Cell> distinct = ManyRandomCells(other, ManyRows, ManyColumns);
  for (const int processors : {1, 2, 4})
    ExpectPlainReading(cells, distinct, processors, false, false, "B of texts of its own");
  // Rows short enough to find their repeated keys among their own cells.
  const std::vector<Cell> narrowA = ManyRandomCells(other, ManyRows, 20);
  const std::vector<Cell> narrowB = ManyRandomCells(other, ManyRows, 20);
  for (const int processors : {1, 4}) ExpectPlainReading(narrowA, narrowB, processors, false, false, "short rows");
}

// Once both sides are read the table gives its lookups back; a sheet read
// later, and texts asked for by name, still get the ids of one reading in order.
TEST(SheetReading, ASheetReadAfterBothSidesGetsTheIdsOfReadingInOrder) {
  std::mt19937 random(7);
  const std::vector<Cell> cellsA = ManyRandomCells(random, ManyRows, ManyColumns);
  const std::vector<Cell> cellsB = ManyRandomCells(random, ManyRows, ManyColumns);
  const std::vector<Cell> cellsC = ManyRandomCells(random, ManyRows, ManyColumns);
  for (const int processors : {1, 4}) {
    ProcessorCount::Override count(processors);
    const SheetGrid a(SheetBuilder::FromCells(cellsA, "A")), b(SheetBuilder::FromCells(cellsB, "B")),
        c(SheetBuilder::FromCells(cellsC, "C"));
    const ComparisonOptions options;
    ProductLineCostModel model(options, true);
    model.Build(Axis::Row, a, b, nullptr);
    EXPECT_EQ(model.CellWeights(c, true),
              ProductLineCostModel::ComputeCellWeights(c, options.UseRarityWeight, false, options.RowWeightFactorsA,
                                                       options.ColumnWeightFactorsA, options.RarityLengthCap));
    PlainIds plain;
    plain.Read(cellsA, 0), plain.Read(cellsB, 1), plain.Read(cellsC, 0);
    for (const auto& [text, id] : plain.ids) ASSERT_EQ(model.InternId(text), id) << text << " at " << processors;
    const std::string fresh = "not in any sheet";
    EXPECT_EQ(model.InternId(fresh), static_cast<int>(plain.ids.size()));
    EXPECT_EQ(model.InternId(std::string(fresh)), static_cast<int>(plain.ids.size()));
  }
}

// A tall sheet's many short rows are weighed side by side: the weights are
// those of the plain computation, on one processor or several.
TEST(SheetReading, ManyShortRowsWeighAsThePlainComputation) {
  std::mt19937 random(9);
  const std::vector<Cell> cells = ManyRandomCells(random, 70'000, 3);
  const SheetGrid grid(SheetBuilder::FromCells(cells, "A"));
  const ComparisonOptions options;
  const auto plain =
      ProductLineCostModel::ComputeCellWeights(grid, options.UseRarityWeight, false, options.RowWeightFactorsA,
                                               options.ColumnWeightFactorsA, options.RarityLengthCap);
  for (const int processors : {1, 4}) {
    ProcessorCount::Override count(processors);
    ProductLineCostModel model(options, true);
    EXPECT_EQ(model.CellWeights(grid, true), plain) << processors;
  }
}

TEST(SheetReading, GridOfCellsOutOfOrderIsThatOfTheSortedCells) {
  std::mt19937 random(8);
  const std::vector<Cell> cells = ManyRandomCells(random, 30, 25);
  std::vector<Cell> shuffled = cells;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  const SheetGrid sorted(SheetBuilder::FromCells(cells)), mixed(SheetBuilder::FromCells(shuffled));
  auto places = [](const CellRange& range) {
    std::vector<std::pair<int, int>> result;
    for (const Cell& cell : range) result.emplace_back(cell.Row(), cell.Column());
    return result;
  };
  ASSERT_EQ(sorted.RowIndexes(), mixed.RowIndexes());
  ASSERT_EQ(sorted.ColumnIndexes(), mixed.ColumnIndexes());
  for (const int r : sorted.RowIndexes()) EXPECT_EQ(places(sorted.Row(r)), places(mixed.Row(r)));
  for (const int c : sorted.ColumnIndexes()) EXPECT_EQ(places(sorted.Column(c)), places(mixed.Column(c)));
}

// Rows that all hold the same run of columns give their columns without an
// index: every line must hold what a plain filter of the cells gives.
TEST(SheetReading, GridLinesAreThoseOfAPlainFilterOfTheCells) {
  auto rectangle = [](std::vector<int> rows, int firstColumn, int width) {
    std::vector<Cell> cells;
    for (const int r : rows)
      for (int c = firstColumn; c < firstColumn + width; ++c) cells.emplace_back(r, c, std::to_string(r * 100 + c));
    return cells;
  };
  auto without = [](std::vector<Cell> cells, std::size_t at) { return cells.erase(cells.begin() + at), cells; };
  auto with = [](std::vector<Cell> cells, std::size_t at, Cell cell) {
    return cells.insert(cells.begin() + at, std::move(cell)), cells;
  };
  const struct {
    const char* what;
    std::vector<Cell> cells;
  } cases[] = {
      {"one cell", rectangle({0}, 0, 1)},
      {"a table from A1", rectangle({0, 1, 2, 3}, 0, 5)},
      {"a table with empty rows and columns before and between", rectangle({2, 3, 7, 8, 20}, 3, 4)},
      {"a table with one cell missing", without(rectangle({0, 1, 2}, 1, 4), 6)},
      {"a table with one row short at its end", without(rectangle({0, 1, 2}, 0, 3), 8)},
      {"a table with one cell beyond its columns", with(rectangle({0, 1}, 0, 3), 3, Cell(0, 3, "x"))},
      {"one column", rectangle({0, 4, 5}, 6, 1)},
  };
  for (const auto& [what, cells] : cases) {
    const SheetGrid grid(SheetBuilder::FromCells(cells));
    auto places = [](const CellRange& range) {
      std::vector<std::pair<int, int>> result;
      for (const Cell& cell : range) result.emplace_back(cell.Row(), cell.Column());
      for (std::size_t k = 0; k < range.size(); ++k) EXPECT_EQ(&range[k], &range.begin()[static_cast<long>(k)]);
      return result;
    };
    auto indexes = [&](const CellRange& range) {
      std::vector<std::uint32_t> result;
      for (std::size_t k = 0; k < range.size(); ++k) result.push_back(range.Index(k));
      return result;
    };
    std::map<int, std::vector<std::pair<int, int>>> rows, columns;
    std::map<int, std::vector<std::uint32_t>> columnPositions;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      rows[cells[k].Row()].emplace_back(cells[k].Row(), cells[k].Column());
      columns[cells[k].Column()].emplace_back(cells[k].Row(), cells[k].Column());
      columnPositions[cells[k].Column()].push_back(static_cast<std::uint32_t>(k));
    }
    std::vector<int> rowIndexes, columnIndexes;
    for (const auto& [r, unused] : rows) rowIndexes.push_back(r);
    for (const auto& [c, unused] : columns) columnIndexes.push_back(c);
    EXPECT_EQ(grid.RowIndexes(), rowIndexes) << what;
    EXPECT_EQ(grid.ColumnIndexes(), columnIndexes) << what;
    for (int line = -1; line <= 25; ++line) {
      EXPECT_EQ(places(grid.Row(line)), rows[line]) << what << ", row " << line;
      EXPECT_EQ(places(grid.Column(line)), columns[line]) << what << ", column " << line;
      EXPECT_EQ(indexes(grid.Column(line)), columnPositions[line]) << what << ", column " << line;
    }
  }
}

TEST(TextInterner, HandsOutFirstSeenIdsThroughGrowthAndReserve) {
  std::mt19937 random(3);
  TextInterner interner;
  std::unordered_map<std::string, int> plain;
  for (int k = 0; k < 20000; ++k) {
    if (k == 5000) interner.Reserve(12000);
    const std::string text = std::string(random() % 3, 'x') + std::to_string(random() % 9000);
    const int expected = plain.try_emplace(text, static_cast<int>(plain.size())).first->second;
    const std::uint64_t hash = TextInterner::Hash(text);
    interner.PrefetchSlot(hash), interner.PrefetchText(hash);
    ASSERT_EQ(k % 2 ? interner.Intern(text) : interner.Intern(text, hash), expected) << text;
    ASSERT_EQ(interner.HashOf(expected), hash);
  }
  EXPECT_EQ(interner.Size(), plain.size());
  for (const auto& [text, id] : plain) EXPECT_EQ(interner.Find(text), id);
  EXPECT_EQ(interner.Find("absent"), -1);
  EXPECT_EQ(TextInterner().Find(""), -1);
}

// A borrowing table keeps only where its longer texts lie, and the short
// ones itself; either kind keeps its texts and ids through moves and through
// giving back its lookups.
TEST(TextInterner, KeepsTextsAndIdsThroughMovesAndReleasedLookups) {
  std::vector<std::string> texts;
  for (int k = 0; k < 3000; ++k)
    texts.push_back((k % 2 ? "text " : "a text past fifteen bytes ") + std::to_string(k % 2000));
  for (const auto keeping : {TextInterner::Keeping::Copies, TextInterner::Keeping::Borrowed}) {
    TextInterner table(keeping);
    for (const std::string& text : texts) table.Intern(text);
    EXPECT_EQ(table.Text(4).data() == texts[4].data(), keeping == TextInterner::Keeping::Borrowed);
    EXPECT_NE(table.Text(5).data(), texts[5].data());
    EXPECT_EQ(table.Text(5), texts[5]);
    TextInterner moved = std::move(table);
    moved.ReleaseLookup();
    EXPECT_FALSE(moved.HasLookup());
    EXPECT_EQ(moved.Size(), 2000u);
    EXPECT_EQ(moved.Text(1999), "text 1999");
    EXPECT_EQ(moved.Text(1998), "a text past fifteen bytes 1998");
    moved.RestoreLookup();
    ASSERT_TRUE(moved.HasLookup());
    for (int k = 0; k < 2000; ++k) ASSERT_EQ(moved.Find(texts[static_cast<std::size_t>(k)]), k);
    EXPECT_EQ(moved.Intern(texts[7]), 7);
    const std::string fresh = "fresh";
    EXPECT_EQ(moved.Intern(fresh), 2000);
    EXPECT_EQ(moved.HashOf(2000), TextInterner::Hash(fresh));
  }
}

// Joining one table into another gives the ids interning its texts one by
// one gives, on one processor or several, whether the target is empty,
// reserved or still growing, and with lookups that find some texts and miss
// others across run and range boundaries.
TEST(TextInterner, InternAllGivesTheIdsOfInterningOneByOne) {
  struct Case {
    const char* what;
    int present;   // texts in the target first
    int incoming;  // texts of the joined table
    bool reserve;
  };
  const Case cases[] = {
      {"into an empty table", 0, 1000, false},
      {"small, growing", 3000, 5000, false},
      {"large, growing", 30000, 50000, false},
      {"large, reserved", 30000, 50000, true},
  };
  for (const Case& c : cases)
    for (const int processors : {1, 4}) {
      ProcessorCount::Override count(processors);
      std::mt19937 random(17);
      TextInterner target, plain, from;
      for (int k = 0; k < c.present; ++k) {
        const std::string text = "p" + std::to_string(random() % 40000);
        target.Intern(text), plain.Intern(text);
      }
      for (int k = 0; k < c.incoming; ++k) from.Intern((random() % 3 ? "p" : "q") + std::to_string(random() % 60000));
      if (c.reserve) target.Reserve(target.Size() + from.Size());
      const std::vector<int> ids = target.InternAll(from);
      ASSERT_EQ(ids.size(), from.Size()) << c.what;
      for (std::size_t id = 0; id < from.Size(); ++id)
        ASSERT_EQ(ids[id], plain.Intern(from.Text(static_cast<int>(id))))
            << c.what << " at " << processors << ": " << id;
      ASSERT_EQ(target.Size(), plain.Size()) << c.what;
      for (std::size_t id = 0; id < plain.Size(); ++id)
        ASSERT_EQ(target.Text(static_cast<int>(id)), plain.Text(static_cast<int>(id))) << c.what;
    }
}

// Joining several tables at once gives the ids of interning their texts one
// by one, table after table: texts that recur in later tables, in the target
// or not, keep the id of their first place, whatever order the work is done in.
// Room asked for after them (kept for a large list) takes new texts without
// moving the list.
TEST(TextInterner, InternAllInOrderGivesTheIdsOfInterningOneByOne) {
  struct Case {
    const char* what;
    int present;             // texts in the target first
    std::vector<int> sizes;  // texts drawn for each joined table
    int range;               // texts are drawn from this many distinct ones
    bool longTexts = false;  // kept where they lie, not in the table
  };
  const Case cases[] = {
      {"into an empty table, all distinct", 0, {5000, 5000, 5000}, 1 << 30},
      {"most recurring across tables", 2000, {20000, 30000, 20000, 25000}, 9000},
      {"empty tables between", 300, {0, 4000, 0, 0, 4000, 0}, 6000},
      {"nothing to join", 100, {}, 100},
      {"long texts, some recurring", 500, {3000, 3000}, 5000, true},
  };
  for (const Case& c : cases)
    for (const int processors : {1, 4}) {
      ProcessorCount::Override count(processors);
      std::mt19937 random(23);
      std::deque<std::string> kept;  // the texts outlive the borrowing tables
      auto draw = [&]() -> const std::string& {
        return kept.emplace_back((c.longTexts ? "a text past fifteen bytes " : "t") +
                                 std::to_string(random() % static_cast<unsigned>(c.range)));
      };
      TextInterner target(TextInterner::Keeping::Borrowed), plain;
      for (int k = 0; k < c.present; ++k) {
        const std::string& text = draw();
        target.Intern(text), plain.Intern(text);
      }
      std::vector<TextInterner> from;
      for (const int size : c.sizes) {
        TextInterner& table = from.emplace_back(TextInterner::Keeping::Borrowed);
        for (int k = 0; k < size; ++k) table.Intern(draw());
      }
      std::vector<std::vector<std::string>> texts;
      for (const TextInterner& table : from) {
        std::vector<std::string>& list = texts.emplace_back();
        for (std::size_t id = 0; id < table.Size(); ++id) list.emplace_back(table.Text(static_cast<int>(id)));
      }
      constexpr std::size_t Room = std::size_t{1} << 22;
      const std::vector<std::vector<int>> ids = target.InternAllInOrder(from, Room);
      ASSERT_EQ(ids.size(), from.size()) << c.what;
      for (std::size_t t = 0; t < texts.size(); ++t) {
        ASSERT_EQ(ids[t].size(), texts[t].size()) << c.what;
        for (std::size_t k = 0; k < texts[t].size(); ++k)
          ASSERT_EQ(ids[t][k], plain.Intern(texts[t][k])) << c.what << " at " << processors << ": " << t << ", " << k;
      }
      ASSERT_EQ(target.Size(), plain.Size()) << c.what;
      for (std::size_t id = 0; id < plain.Size(); ++id) {
        const std::string_view text = plain.Text(static_cast<int>(id));
        ASSERT_EQ(target.Text(static_cast<int>(id)), text) << c.what;
        ASSERT_EQ(target.HashOf(static_cast<int>(id)), TextInterner::Hash(text)) << c.what;
        ASSERT_EQ(target.Find(text), static_cast<int>(id)) << c.what;
      }
      EXPECT_EQ(target.Find("never interned"), -1) << c.what;
      EXPECT_EQ(target.Intern("fresh"), static_cast<int>(plain.Size())) << c.what;
      const char* first = target.Text(0).data();  // a short text lies in the list itself
      for (int k = 1; k < 100; ++k) target.Intern(kept.emplace_back("new " + std::to_string(k)));
      if (!c.longTexts) {
        EXPECT_EQ(target.Text(0).data(), first) << c.what;
      }
    }
}
