/*
 * Checks how R1C1 formulas turn back into A1 text for the cell that holds them. The first test
 * covers single conversions, the second sends random A1 formulas through R1C1Normalizer and back,
 * and the last covers what a cell displays and how its strike ranges carry over to the displayed
 * formula.
 */
#include <gtest/gtest.h>

#include <random>

#include "Ruvex.Excel/Formula/A1Denormalizer.h"
#include "Ruvex.Excel/Formula/CellFormulaText.h"
#include "Ruvex.Excel/Formula/R1C1Normalizer.h"

namespace Ruvex::Excel {
namespace {

// A reference that does not read is copied a character at a time, and the
// scan goes on: the "C" after an off-sheet row part reads as a whole column.
TEST(A1TextTests, ToA1) {
  // Row and column are the zero-based place of the formula's own cell, which bracketed offsets
  // count from: at 4, 2 the text R[-4]C[-2] is row 0, column 0, so A1.
  struct Case {
    const char* r1c1;
    int row, column;
    const char* a1;
  } cases[] = {
      {"R[-4]C[-2]", 4, 2, "A1"},
      {"R", 4, 0, "5:5"},
      {"C[1]", 0, 0, "B:B"},
      {"R[1]:R[2]", 0, 0, "2:3"},
      {"R1C1", 0, 0, "$A$1"},
      {"R1C[1]", 0, 0, "B$1"},
      {"RC:R[1]C[1]", 0, 0, "A1:B2"},
      {"C1", 0, 0, "$A:$A"},
      {"C[-1]:C[1]", 0, 1, "A:C"},
      {"Rate+RC_Total", 0, 0, "Rate+RC_Total"},
      {"\"RC\"&RC", 0, 0, "\"RC\"&A1"},
      {"'R1C1'!RC", 0, 0, "'R1C1'!A1"},
      {"SUM(RC[1])", 0, 0, "SUM(B1)"},
      {"R[-1]C", 0, 0, "R[-1]A:A"},
      {"Table1[RC]", 0, 0, "Table1[RC]"},
      {"rc", 0, 0, "A1"},
      {"R[x]C", 0, 0, "R[x]A:A"},
      {"R[99999999999]C", 0, 0, "R[99999999999]A:A"},
      {"RC(1)", 0, 0, "RC(1)"},
      {"", 0, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(A1Denormalizer::ToA1(c.r1c1, c.row, c.column), c.a1) << c.r1c1;
}

// Formulas whose references all lie on the sheet come back as they went in.
TEST(A1TextTests, NormalizeThenToA1RoundTrips) {
  std::mt19937 rng(11);
  auto column = [&](int c) {
    std::string s;
    // Column letters have no zero digit, so the index is raised by one and each step works on c -
    // 1: index 26 becomes 27, which gives A and leaves 1, which gives A again, so AA.
    for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
  };
  for (int i = 0; i < 2000; ++i) {
    int r = static_cast<int>(rng() % 1000), c = static_cast<int>(rng() % 800);
    int tr = static_cast<int>(rng() % 1048576), tc = static_cast<int>(rng() % 16384);
    std::string ref = std::string(rng() % 2 ? "$" : "") + column(tc) + (rng() % 2 ? "$" : "") + std::to_string(tr + 1);
    std::string lines = column(static_cast<int>(rng() % 16384)) + ":" + column(static_cast<int>(rng() % 16384));
    std::string rows = std::to_string(rng() % 1048576 + 1) + ":$" + std::to_string(rng() % 1048576 + 1);
    std::string formula = "SUM(" + ref + ",Sheet1!" + lines + "," + rows + ")&\"x\"";
    std::string r1c1 = R1C1Normalizer::Normalize(formula, r, c);
    EXPECT_EQ(A1Denormalizer::ToA1(r1c1, r, c), formula) << r1c1;
  }
}

TEST(A1TextTests, CellDisplayAndStrikes) {
  using Core::Model::Cell;
  Cell plain(2, 0, "3", std::nullopt, "R[-1]C+1");
  EXPECT_EQ(CellFormulaText::Display(plain), "=A2+1");
  EXPECT_EQ(CellFormulaText::StrikeRangesFor(plain, "=A2+1"), std::nullopt);
  // The stored 0-1 spans the one-character value 3. Against the five-character formula text the
  // answer is 0-5, the whole formula.
  Cell struck(2, 0, "3", std::nullopt, "R[-1]C+1", "0-1");
  EXPECT_EQ(CellFormulaText::StrikeRangesFor(struck, "=A2+1"), "0-5");
  EXPECT_EQ(CellFormulaText::StrikeRangesFor(struck, "3"), "0-1");
  EXPECT_EQ(CellFormulaText::Display(Cell(0, 0, "v")), "v");
}

}  // namespace
}  // namespace Ruvex::Excel
