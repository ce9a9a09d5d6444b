/*
 * Exercises sheet comparison at two levels. Sheets built from small grids of text go through
 * SheetComparator::Compare, whose row and column pairs, moves, redundant lines, scores and cell
 * differences are then checked. Hand-made pairings go straight to DetectAxisMoves, with evaluators
 * that return chosen scores, which makes the release of weak matches and the choice of moves
 * predictable. Several tests repeat one input under different processor counts and require equal
 * answers, after making sure that the input produces moves at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Testing;
using Ruvex::Core::Common::ArgumentException;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Model::SheetObject;
using Ruvex::Core::Model::SheetObjectKind;

namespace {

// Rows of four distinct texts each, so every row is recognisable.
std::vector<std::vector<std::string>> Distinct(int rows, const std::string& tag = "r") {
  std::vector<std::vector<std::string>> out;
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < 4; ++c) row.push_back(tag + std::to_string(r) + "c" + std::to_string(c));
    out.push_back(row);
  }
  return out;
}

// An empty string makes no cell, so "" in a row stands for a hole. Rows may differ in length.
std::shared_ptr<Sheet> SheetOf(const std::vector<std::vector<std::string>>& rows,
                               std::vector<SheetObject> objects = {}) {
  std::vector<Cell> cells;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
      if (!rows[r][c].empty()) cells.emplace_back(r, c, rows[r][c]);
  return std::make_shared<Sheet>("S", std::move(cells),
                                 std::make_shared<const std::vector<SheetObject>>(std::move(objects)));
}

// Copies the runs into a plain vector, so that they can be compared with a literal list.
std::vector<int> ListOf(const SharedRuns<int>& l) { return std::vector<int>(l.begin(), l.end()); }

}  // namespace

// One sheet object on both sides is accepted only when it is empty; equal content in two separate
// objects is an ordinary comparison without differences.
TEST(SheetComparator, SameSheetObjectAndEqualCopies) {
  const auto empty = FromCells("E", {});
  const auto c = SheetComparator::Compare(empty, empty, ComparisonOptions{});
  EXPECT_TRUE(c->RowPairs.empty());
  EXPECT_FALSE(c->HasDiff());
  const auto full = SheetOf(Distinct(3));
  // Caught by hand rather than with EXPECT_THROW, because the parameter name and the message are
  // checked too.
  try {
    SheetComparator::Compare(full, full, ComparisonOptions{});
    FAIL();
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "b");
    // The Japanese text says that a non-empty sheet instance cannot be compared with itself. It is
    // matched exactly, so a change of wording has to be made here as well.
    EXPECT_EQ(e.Message(), "同一の非空シートインスタンス同士は比較できません。");
  }
  EXPECT_THROW(SheetComparator::Compare(nullptr, full, ComparisonOptions{}), std::invalid_argument);
  const auto copy = SheetComparator::Compare(SheetOf(Distinct(5)), SheetOf(Distinct(5)), ComparisonOptions{});
  EXPECT_FALSE(copy->HasDiff());
  // One score for each matched line: five rows and four columns.
  EXPECT_EQ(copy->RowScores.size(), 5u);
  EXPECT_EQ(copy->ColumnScores.size(), 4u);
}

TEST(SheetComparator, MovedRowIsReportedAsAMoveAndComparedAtItsNewPlace) {
  auto rowsA = Distinct(30);
  auto rowsB = rowsA;
  auto moved = rowsB[5];
  moved[2] = "edited";
  rowsB.erase(rowsB.begin() + 5);
  // The row was erased first, so index 24 is its final place in B and the sheet has 30 rows again.
  rowsB.insert(rowsB.begin() + 24, moved);
  const auto c = SheetComparator::Compare(SheetOf(rowsA), SheetOf(rowsB), ComparisonOptions{});
  ASSERT_EQ(c->MovedRows.size(), 1u);
  EXPECT_EQ(c->MovedRows->front().IndexA, 5);
  EXPECT_EQ(c->MovedRows->front().IndexB, 24);
  // A moved line has a counterpart and therefore is not redundant on either side.
  EXPECT_TRUE(c->RedundantRows.A.empty());
  EXPECT_TRUE(c->RedundantRows.B.empty());
  // In RowPairs, however, the moved row stays split into two one-sided entries; only MovedRows
  // ties 5 to 24.
  const auto& rp = *c->RowPairs;
  EXPECT_NE(std::find(rp.begin(), rp.end(), Correspondence{5, -1}), rp.end());
  EXPECT_NE(std::find(rp.begin(), rp.end(), Correspondence{-1, 24}), rp.end());
  // Only the edited cell differs. Addresses count rows from 1, so index 5 in column C is C6 and
  // index 24 is C25.
  ASSERT_EQ(c->DiffCells.size(), 1u);
  EXPECT_EQ(c->DiffCells->front().A.Address(), "C6");
  EXPECT_EQ(c->DiffCells->front().B.Address(), "C25");
  EXPECT_TRUE(c->HasCertainDiff());

  // A caller's own cost model scores moves with freshly computed weights: same result.
  ProductLineCostModel model(ComparisonOptions{}, true);
  const auto viaModel = SheetComparator::Compare(SheetOf(rowsA), SheetOf(rowsB), ComparisonOptions{}, model, nullptr);
  // Compares the lists by value; the two results come from separate runs.
  EXPECT_EQ(*viaModel->MovedRows, *c->MovedRows);

  // Moves are only looked for when some axis has gaps.
  ComparisonOptions fixed;
  // Both flags have to be off, since a gap on either axis is enough for the search.
  fixed.ConsiderRowGaps = fixed.ConsiderColumnGaps = false;
  const auto none = SheetComparator::Compare(SheetOf(rowsA), SheetOf(rowsB), fixed);
  EXPECT_TRUE(none->MovedRows.empty());
  EXPECT_TRUE(none->MovedColumns.empty());
}

TEST(SheetComparator, MovedColumnIsReportedAsAMove) {
  std::vector<std::vector<std::string>> rowsA, rowsB;
  for (int r = 0; r < 30; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < 8; ++c) row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
    rowsA.push_back(row);
    std::rotate(row.begin() + 1, row.begin() + 2, row.begin() + 7);  // column 1 moves to 6
    rowsB.push_back(row);
  }
  const auto c = SheetComparator::Compare(SheetOf(rowsA), SheetOf(rowsB), ComparisonOptions{});
  ASSERT_EQ(c->MovedColumns.size(), 1u);
  EXPECT_EQ(c->MovedColumns->front().IndexA, 1);
  EXPECT_EQ(c->MovedColumns->front().IndexB, 6);
  EXPECT_TRUE(c->RedundantColumns.A.empty());
  EXPECT_TRUE(c->RedundantColumns.B.empty());
  // The moved column is compared at its new place, where its texts are unchanged.
  EXPECT_TRUE(c->DiffCells.empty());
}

// The texts are equal on both sides, so both differences come from the strike in B1 and the note
// in C1. RowScores counts each of the two cells once, and the equal "key" not at all.
TEST(SheetComparator, StrikesAndCommentsAreCellDifferences) {
  const auto a = FromCells("S", {Cell(0, 0, "key"), Cell(0, 1, "abc", std::nullopt, std::nullopt, std::string("0-1")),
                                 Cell(0, 2, "x", std::string("note"))});
  const auto b = FromCells("S", {Cell(0, 0, "key"), Cell(0, 1, "abc"), Cell(0, 2, "x")});
  const auto c = SheetComparator::Compare(a, b, ComparisonOptions{});
  ASSERT_EQ(c->DiffCells.size(), 2u);
  EXPECT_EQ(c->DiffCells->at(0).A.Address(), "B1");
  EXPECT_EQ(c->DiffCells->at(1).A.Address(), "C1");
  EXPECT_EQ(c->RowScores->front().Diff, 2);
}

TEST(SheetComparator, UnknownValuesAndFormulas) {
  const auto make = [](std::string content, bool uncached) {
    auto s = FromCells(
        "S", {Cell(0, 0, "k"), Cell(0, 1, std::move(content), std::nullopt, std::string("=RC[-1]")), Cell(1, 0, "x")});
    // Marks B1 as a formula without a stored value, so its empty content means unknown rather than
    // blank.
    if (uncached) s->SetUncachedFormulaCells({{0, 1}});
    return s;
  };
  const auto a = make("", true), b = make("5", false);
  const auto byValue = SheetComparator::Compare(a, b, ComparisonOptions{});
  // An unknown value against "5" is no proven difference: it goes to UnknownCells and leaves
  // HasCertainDiff false.
  EXPECT_TRUE(byValue->DiffCells.empty());
  ASSERT_EQ(byValue->UnknownCells.size(), 1u);
  EXPECT_TRUE(byValue->UnknownCells->front().UnknownA);
  EXPECT_FALSE(byValue->HasCertainDiff());
  ComparisonOptions formulas;
  // Comparing by formula makes the missing value irrelevant, as both cells hold the same formula.
  formulas.CompareByFormula = true;
  const auto byFormula = SheetComparator::Compare(a, b, formulas);
  EXPECT_TRUE(byFormula->UnknownCells.empty());
  EXPECT_TRUE(byFormula->DiffCells.empty());  // the same formula
  EXPECT_TRUE(byFormula->ByFormula);
}

// The shape's anchor row goes from 6 to 8, which matches the two rows inserted above it. A's row 6
// pairs with B's row 8, so the shape counts as the same one and not as changed.
TEST(SheetComparator, ShapesPairThroughTheRowPairing) {
  const SheetObject shape(SheetObjectKind::Shape, 6, 1, "Total", "rect", 10, 10, std::nullopt, std::nullopt);
  const SheetObject moved(SheetObjectKind::Shape, 8, 1, "Total", "rect", 10, 10, std::nullopt, std::nullopt);
  auto rowsB = Distinct(20);
  rowsB.insert(rowsB.begin(), {"new1", "new2", "", ""});
  // Inserted at the front after "new1", so it ends up above it, and the original rows all shift
  // down by two.
  rowsB.insert(rowsB.begin(), {"new0", "", "", ""});
  const auto c = SheetComparator::Compare(SheetOf(Distinct(20), {shape}), SheetOf(rowsB, {moved}), ComparisonOptions{});
  EXPECT_TRUE(c->ObjectDiffs.empty());
  EXPECT_EQ(c->SameObjects.size(), 1u);
  EXPECT_EQ(ListOf(c->RedundantRows.B), (std::vector<int>{0, 1}));
}

TEST(SheetComparator, InvalidPinsFailBeforeAlignment) {
  ComparisonOptions o;
  // The pins cross: 0 goes with 5, but 1 goes with 2. Both sheets have ten rows, so the indices
  // exist and the crossing is what gets refused.
  o.RowPins = PinMap(std::map<int, int>{{0, 5}, {1, 2}});
  EXPECT_THROW(SheetComparator::Compare(SheetOf(Distinct(10)), SheetOf(Distinct(10)), o),
               Ruvex::Core::Common::UserSideException);
}

TEST(SheetComparator, ProgressStaysBelowCompletion) {
  std::vector<double> seen;
  Ruvex::Core::Common::ProgressFunction sink([&](double v) { seen.push_back(v); });
  auto rowsB = Distinct(200);
  // Removing a row gives the alignment a real gap to find.
  rowsB.erase(rowsB.begin() + 50);
  SheetComparator::Compare(SheetOf(Distinct(200)), SheetOf(rowsB), ComparisonOptions{}, &sink);
  ASSERT_FALSE(seen.empty());
  // Equal neighbours are allowed; what must not happen is a step back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Compare itself is not to report 1.0, even when it has finished.
  EXPECT_LE(seen.back(), 0.999);
}

TEST(SheetComparator, WeakMatchReleaseWithinTheBudget) {
  // A-only 0..7, B-only 0..8, weak matches (100,100), (101,101), (102,102).
  Pairing pairing;
  std::vector<int> onlyA, onlyB;
  for (int a = 0; a < 8; ++a) pairing.push_back({a, -1}), onlyA.push_back(a);
  for (int b = 0; b < 9; ++b) pairing.push_back({-1, b}), onlyB.push_back(b);
  for (int i = 100; i < 103; ++i) pairing.push_back({i, i});
  // A lines evaluated against a one-sided B line are move candidates.
  std::mutex lock;
  // The evaluator records here which A lines were tried. The mutex guards the set in case
  // evaluations run on several threads.
  std::set<int> candidatesA;
  const SheetComparator::Evaluator eval = [&](int a, int b) {
    // B lines below 100 were one-sided from the start, so an A line of 100 or more seen here must
    // have been released from its match.
    if (b < 100) {
      std::lock_guard<std::mutex> g(lock);
      candidatesA.insert(a);
    }
    if (a >= 100 && a == b) return MoveDetector::Evaluation{a - 99, 4 - (a - 99), 0.1, 0};  // 1/4, 2/4, 3/4 agree
    // The only strong match for a released line: A's 100 fits B's 5 in full.
    if (a == 100 && b == 5) return MoveDetector::Evaluation{4, 0, 1.0, 10};
    return MoveDetector::Evaluation{0, 4, 0.0, 0};
  };
  ComparisonOptions o;
  // All three weak pairs lie below 0.8, so the budget alone decides how many are released,
  // beginning with the weakest, (100, 100).
  o.WeakMatchReleaseFloor = 0.8;
  o.MoveReleaseBudgetPairs = 100;  // (8 + 1) x (9 + 1) = 90 fits, (8 + 2) x (9 + 2) = 110 does not
  const auto moves = SheetComparator::DetectAxisMoves(
      pairing, onlyA, onlyB, eval, o, 0, nullptr, [](int) { return true; }, [](int) { return true; });
  EXPECT_TRUE(candidatesA.contains(100));
  EXPECT_FALSE(candidatesA.contains(101));
  ASSERT_EQ(moves.Moved.size(), 1u);
  EXPECT_EQ(moves.Moved[0].IndexA, 100);
  EXPECT_EQ(moves.Moved[0].IndexB, 5);
  // The released pair whose A line moved is split; B 100 stays one-sided.
  EXPECT_NE(std::find(moves.Pairing.begin(), moves.Pairing.end(), Correspondence{100, -1}), moves.Pairing.end());
  EXPECT_NE(std::find(moves.Pairing.begin(), moves.Pairing.end(), Correspondence{-1, 100}), moves.Pairing.end());
  EXPECT_NE(std::find(moves.Pairing.begin(), moves.Pairing.end(), Correspondence{101, 101}), moves.Pairing.end());
  // Counted rather than searched for, so that a line listed twice fails as well. B's 100 lost its
  // partner and B's 5 gained one.
  EXPECT_EQ(std::count(moves.OnlyB.begin(), moves.OnlyB.end(), 100), 1);
  EXPECT_EQ(std::count(moves.OnlyB.begin(), moves.OnlyB.end(), 5), 0);
  EXPECT_EQ(std::count(moves.OnlyA.begin(), moves.OnlyA.end(), 100), 0);

  // With the default floor 0 nothing is released.
  ComparisonOptions none;
  // The set still holds the lines of the first run and would fail the check below if it were kept.
  candidatesA.clear();
  SheetComparator::DetectAxisMoves(
      pairing, onlyA, onlyB, eval, none, 0, nullptr, [](int) { return true; }, [](int) { return true; });
  EXPECT_FALSE(candidatesA.contains(100));
}

TEST(SheetComparator, WeakMatchesReleasedAlikeAtAnyProcessorCount) {
  // 3,000 matched pairs of every agreement from 0 to 1, A-only 0..5, B-only
  // 0..5; the weakest pairs are released and some of them move.
  Pairing pairing;
  std::vector<int> onlyA, onlyB;
  for (int k = 0; k < 6; ++k) pairing.push_back({k, -1}), onlyA.push_back(k);
  for (int k = 0; k < 6; ++k) pairing.push_back({-1, k}), onlyB.push_back(k);
  for (int i = 100; i < 3100; ++i) pairing.push_back({i, i});
  const SheetComparator::Evaluator eval = [](int a, int b) {
    // 7 and 20 have no common factor, so each agreement from 0 to 19 of 20 cells occurs equally
    // often, in 150 pairs. For a = 103, 721 % 20 is 1, so one cell agrees.
    if (a >= 100 && a == b) return MoveDetector::Evaluation{a * 7 % 20, 20 - a * 7 % 20, 0.1, 0};
    // Gives each line several equally good partners, so the result must not depend on which thread
    // finishes first.
    if ((a + b) % 5 == 0) return MoveDetector::Evaluation{20, 0, 1.0, 10};
    return MoveDetector::Evaluation{0, 20, 0.0, 0};
  };
  ComparisonOptions o;
  o.WeakMatchReleaseFloor = 0.3;
  // With 6 one-sided lines a side, 400 leaves room for 14 released pairs, (6 + 14) x (6 + 14). As
  // 150 pairs agree in nothing, the choice falls among ties and must come out the same each time.
  o.MoveReleaseBudgetPairs = 400;
  const auto detect = [&](int processors, std::size_t cells) {
    Ruvex::Core::Common::ProcessorCount::Override count(processors);
    return SheetComparator::DetectAxisMoves(
        pairing, onlyA, onlyB, eval, o, 0, nullptr, [](int) { return true; }, [](int) { return true; }, cells);
  };
  // A small sheet weighs its pairs on one thread, a large one on several.
  const auto one = detect(1, 0);
  ASSERT_FALSE(one.Moved.empty());
  ASSERT_TRUE(std::any_of(one.Moved.begin(), one.Moved.end(), [](const auto& m) { return m.IndexA >= 100; }));
  // Varies threads and sheet size separately as well as together, each against the single-threaded
  // small run.
  for (const auto& [processors, cells] :
       {std::pair{4, std::size_t{1} << 20}, std::pair{1, std::size_t{1} << 20}, std::pair{4, std::size_t{0}}}) {
    const auto other = detect(processors, cells);
    EXPECT_EQ(other.Pairing, one.Pairing) << processors << " processors, " << cells << " cells";
    EXPECT_EQ(other.Moved, one.Moved);
    EXPECT_EQ(other.OnlyA, one.OnlyA);
    EXPECT_EQ(other.OnlyB, one.OnlyB);
  }
}

TEST(SheetComparator, LargeSheetsCompareAlikeAtAnyProcessorCount) {
  // 1,200 x 16 cells a side (enough for the grids and the weighing to run in
  // parallel), with changed cells, a moved block, an inserted row and a
  // deleted column.
  std::vector<std::vector<std::string>> rowsA, rowsB;
  for (int r = 0; r < 1200; ++r) {
    std::vector<std::string> row;
    // Rows repeat after 977, so rows 977..1199 equal rows 0..222 and the alignment has to choose
    // between identical lines.
    for (int c = 0; c < 16; ++c) row.push_back("v" + std::to_string(r * 31 % 977) + "_" + std::to_string(c));
    rowsA.push_back(row);
  }
  rowsB = rowsA;
  for (int r = 0; r < 1200; r += 37) rowsB[static_cast<std::size_t>(r)][static_cast<std::size_t>(r % 16)] = "x";
  // Rows 300..309 end up at 690..699, and the rows between move up by ten.
  std::rotate(rowsB.begin() + 300, rowsB.begin() + 310, rowsB.begin() + 700);
  rowsB.insert(rowsB.begin() + 900, std::vector<std::string>(16, "new"));
  // Runs after the insertion, so the new row loses its sixth cell too and all rows have 15.
  for (auto& row : rowsB) row.erase(row.begin() + 5);
  const auto a = SheetOf(rowsA), b = SheetOf(rowsB);
  ComparisonOptions o;
  o.WeakMatchReleaseFloor = 0.9;
  const auto compare = [&](int processors) {
    Ruvex::Core::Common::ProcessorCount::Override count(processors);
    return SheetComparator::Compare(a, b, o);
  };
  const auto one = compare(1);
  ASSERT_FALSE(one->MovedRows.empty());
  ASSERT_FALSE(one->DiffCells.empty());
  const auto four = compare(4);
  // The form with four iterators also fails on different lengths, so a run that stops early is
  // noticed.
  EXPECT_TRUE(std::equal(one->RowPairs.begin(), one->RowPairs.end(), four->RowPairs.begin(), four->RowPairs.end()));
  EXPECT_TRUE(
      std::equal(one->ColumnPairs.begin(), one->ColumnPairs.end(), four->ColumnPairs.begin(), four->ColumnPairs.end()));
  EXPECT_TRUE(std::equal(one->MovedRows.begin(), one->MovedRows.end(), four->MovedRows.begin(), four->MovedRows.end()));
  EXPECT_TRUE(std::equal(one->RowScores.begin(), one->RowScores.end(), four->RowScores.begin(), four->RowScores.end()));
  EXPECT_TRUE(std::equal(one->DiffCells.begin(), one->DiffCells.end(), four->DiffCells.begin(), four->DiffCells.end()));
}

TEST(SheetComparator, SolvesSideBySideAnswerAsInTurn) {
  // 17,000 x 5 cells a side: at 4 processors the axes' solves run side by
  // side and the long row lists are hashed, sorted and bounded on the pool;
  // at 1 everything runs in turn. Changed cells, repeated rows, a moved
  // block, inserted rows, an inserted and a deleted column.
  std::vector<std::vector<std::string>> rowsA, rowsB;
  for (int r = 0; r < 17000; ++r) {
    std::vector<std::string> row;
    // Rows repeat after 10007, which makes rows 10007..16999 copies of rows 0..6992.
    for (int c = 0; c < 5; ++c) row.push_back("k" + std::to_string(r * 7919 % 10007) + "_" + std::to_string(c));
    rowsA.push_back(row);
  }
  rowsB = rowsA;
  for (int r = 0; r < 17000; r += 53) rowsB[static_cast<std::size_t>(r)][static_cast<std::size_t>(r % 5)] = "x";
  // Moves 150 rows, 2000..2149, to 11850..11999.
  std::rotate(rowsB.begin() + 2000, rowsB.begin() + 2150, rowsB.begin() + 12000);
  // The positions rise with k and the last, 29 * 541 = 15689, stays below 16000. No later
  // insertion shifts an earlier one, so each new row ends up at k * 541.
  for (int k = 0; k < 30; ++k)
    rowsB.insert(rowsB.begin() + k * 541 % 16000, std::vector<std::string>(5, "new" + std::to_string(k)));
  for (std::size_t r = 0; r < rowsB.size(); ++r) {
    // A's last column goes and a new one comes in at index 2, so B keeps five columns while each
    // side has one without a counterpart.
    rowsB[r].erase(rowsB[r].begin() + 4);
    rowsB[r].insert(rowsB[r].begin() + 2, "n" + std::to_string(r % 7));
  }
  const auto a = SheetOf(rowsA), b = SheetOf(rowsB);
  struct Case {
    bool bothOrders, rowsFirst;
  } cases[] = {{true, false}, {false, false}, {false, true}};
  for (const Case& c : cases) {
    ComparisonOptions o;
    o.TryBothOrders = c.bothOrders;
    o.RowsFirst = c.rowsFirst;
    // Index 0 collects the progress of the single-threaded run, index 1 that of the run on four.
    std::vector<double> reported[2];
    const auto compare = [&](int processors) {
      Ruvex::Core::Common::ProcessorCount::Override count(processors);
      auto& values = reported[processors > 1];
      Ruvex::Core::Common::ProgressFunction sink([&values](double x) { values.push_back(x); });
      return SheetComparator::Compare(a, b, o, &sink);
    };
    // The first comparison has finished before the second starts, so the two processor counts do
    // not overlap.
    const auto one = compare(1), four = compare(4);
    const std::string what =
        std::string(c.bothOrders ? "both orders" : "one order") + (c.rowsFirst ? ", rows first" : "");
    ASSERT_FALSE(one->MovedRows.empty()) << what;
    // A's deleted column must be found redundant, or the column axis would have had nothing to
    // solve.
    ASSERT_FALSE(one->RedundantColumns.A.empty()) << what;
    EXPECT_TRUE(std::equal(one->RowPairs.begin(), one->RowPairs.end(), four->RowPairs.begin(), four->RowPairs.end()))
        << what;
    EXPECT_TRUE(std::equal(one->ColumnPairs.begin(), one->ColumnPairs.end(), four->ColumnPairs.begin(),
                           four->ColumnPairs.end()))
        << what;
    EXPECT_TRUE(
        std::equal(one->MovedRows.begin(), one->MovedRows.end(), four->MovedRows.begin(), four->MovedRows.end()))
        << what;
    EXPECT_TRUE(std::equal(one->MovedColumns.begin(), one->MovedColumns.end(), four->MovedColumns.begin(),
                           four->MovedColumns.end()))
        << what;
    EXPECT_TRUE(
        std::equal(one->RowScores.begin(), one->RowScores.end(), four->RowScores.begin(), four->RowScores.end()))
        << what;
    EXPECT_TRUE(
        std::equal(one->DiffCells.begin(), one->DiffCells.end(), four->DiffCells.begin(), four->DiffCells.end()))
        << what;
    for (const auto& values : reported) {
      ASSERT_FALSE(values.empty()) << what;
      EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << what;
    }
    // The steps in between may differ with the processor count; only the last value has to match.
    EXPECT_EQ(reported[0].back(), reported[1].back()) << what;
  }
}

TEST(SheetComparator, AntiPinnedPairsNeverMove) {
  // Rates each pair as a perfect match, so only the exclusion can prevent a move.
  const SheetComparator::Evaluator inner = [](int, int) { return MoveDetector::Evaluation{4, 0, 1.0, 9}; };
  const auto eval = SheetComparator::ExcludeAntiPinned(inner, AntiPinList(std::vector<AntiPin>{AntiPin(3, 7)}));
  const auto forbidden = eval(3, 7);
  // The forbidden pair comes back with no cells counted at all, neither agreeing nor differing,
  // while its neighbour (3, 6) passes through unchanged.
  EXPECT_EQ(forbidden.Agree + forbidden.Diff, 0);
  EXPECT_EQ(eval(3, 6).Agree, 4);
  // The only candidate is the forbidden pair (3, 7), so both lines have to stay one-sided.
  const auto moves = SheetComparator::DetectAxisMoves(
      {{3, -1}, {-1, 7}}, {3}, {7}, eval, ComparisonOptions{}, 0, nullptr, [](int) { return true; },
      [](int) { return true; });
  EXPECT_TRUE(moves.Moved.empty());
  EXPECT_EQ(moves.OnlyA, std::vector<int>{3});
}

TEST(SheetComparator, RatioAndRedundant) {
  // Differing weight is multiplied by the penalty: 2 / (2 + 3 * 1) = 0.4. Two zero weights give 0
  // instead of a division by zero.
  EXPECT_DOUBLE_EQ(SheetComparator::Ratio(2, 1, 3), 0.4);
  EXPECT_DOUBLE_EQ(SheetComparator::Ratio(0, 0, 3), 0.0);
  // Collects lines without a partner in the order of the pairing and does not sort them, so B
  // gives 3 before 1. The matched pair {1, 0} adds nothing to either list.
  const auto [a, b] = SheetComparator::Redundant({{0, -1}, {-1, 3}, {1, 0}, {-1, 1}});
  EXPECT_EQ(a, std::vector<int>{0});
  EXPECT_EQ(b, (std::vector<int>{3, 1}));
}
