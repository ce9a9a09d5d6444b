/*
 * Applies new row and column weights on top of a sheet's earlier ones. The sheet-level Merge works
 * out the limit of each side and calls the map-level Merge twice per side and axis; that one
 * converts each label to a 0-based index, checks factor and range, and writes the factor into a
 * copy. A refusal throws before anything is returned, so the earlier factors remain intact.
 */
#include "Ruvex.Mcp/Arguments/WeightParse.h"

#include <charconv>
#include <cmath>
#include <map>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.UseCase/Json/JsonWriter.h"

namespace Ruvex::Mcp {

namespace {

using Core::Comparison::Axis;
using Core::Comparison::WeightFactorMap;

[[noreturn]] void RefuseWeight(const std::string& message) { throw Core::Common::UserSideException(message); }

// The shortest decimal text that reads back to the same number, as the
// payloads write numbers ("-0.5", "1E-05"); the words of the invariant number
// format for the values that have no digits.
std::string FactorText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-∞" : "∞";
  return UseCase::JsonWriter::NumberText(value);
}

// Turns the exception of the letter conversion into nullopt, so Merge handles bad columns and bad
// row numbers in one place.
std::optional<int> ColumnOf(std::string_view label) {
  try {
    return Core::Model::A1::ColumnFromLetters(label);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<int> WeightParse::ParseRowNumber(std::string_view text) {
  text = Core::Text::Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Read wider than int so that 2147483648 still parses and is then turned down by the range test.
  // "+12" becomes 12 and yields index 11.
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (number <= 0 || number > INT_MAX) return std::nullopt;
  return static_cast<int>(number - 1);
}

std::string WeightParse::Label(Axis axis, int index) {
  if (axis == Axis::Column) return Core::Model::A1::ColumnToLetters(index) + "列";
  // Widened before adding 1, as the largest int would overflow.
  return "行" + std::to_string(static_cast<long long>(index) + 1);
}

WeightFactorMap WeightParse::Merge(const std::optional<Results::TextMap<double>>& given,
                                   const WeightFactorMap& previous, Axis axis, std::string_view side, int limit,
                                   const std::string& sheetName) {
  if (!given) return previous;
  // Starts from the earlier factors, so labels not mentioned now keep their weight.
  std::map<int, double> merged = *previous;
  const std::string kind = axis == Axis::Row ? "行番号" : "列記号";
  for (const auto& [label, factor] : *given) {
    const std::string_view trimmed = Core::Text::Trim(label);
    const std::optional<int> index = axis == Axis::Row ? ParseRowNumber(trimmed) : ColumnOf(trimmed);
    if (!index) RefuseWeight(kind + "として不正です: '" + label + "'");
    // NaN compares false with everything, so the test for below zero alone would let it through.
    // Zero itself is allowed.
    if (!std::isfinite(factor) || factor < 0)
      RefuseWeight(kind + " '" + label +
                   "' の重みは 0 以上の数で指定してください（0 で無視・1 超で重視）: " + FactorText(factor));
    // The index is 0-based and the limit is a count: with 10 rows, "10" gives index 9 and passes,
    // while "11" gives 10 and is refused with the range 行1 to 行10. The max keeps the upper label
    // from being built from -1 when the count is 0.
    if (*index >= limit)
      RefuseWeight("シート '" + sheetName + "' の" + (axis == Axis::Row ? "行" : "列") + "の重みの " +
                   std::string(side) + " 側 " + Label(axis, *index) + " が使用範囲外です（" + std::string(side) +
                   " は " + Label(axis, 0) + "〜" + Label(axis, std::max(limit - 1, 0)) + "）。");
    // Assignment overwrites, so of two labels for the same index, such as "c" and "C", the later
    // one wins.
    merged[*index] = factor;
  }
  return WeightFactorMap(std::move(merged));
}

Core::Comparison::SheetWeightFactors WeightParse::Merge(const std::string& sheetName,
                                                        const UseCase::SheetSnapshot& snapshot,
                                                        const Core::Comparison::SheetWeightFactors& previous,
                                                        const Tools::SheetWeightsInput& input) {
  // With Unbounded as the limit no row number can be out of range, since ParseRowNumber returns at
  // most INT_MAX - 1.
  const bool oneSided = snapshot.state == "onlyA" || snapshot.state == "onlyB";
  const int columnsA = oneSided ? Unbounded : snapshot.columns.countA;
  const int columnsB = oneSided ? Unbounded : snapshot.columns.countB;
  const int rowsA = oneSided ? Unbounded : snapshot.rows.countA;
  const int rowsB = oneSided ? Unbounded : snapshot.rows.countB;
  Core::Comparison::SheetWeightFactors factors;
  // The inner call applies the weights for both sides, and the outer one puts the weights for this
  // side on top. With an earlier A = 2, columnWeights A = 0 and B = 3, and columnWeightsA A = 1.5,
  // the result is A = 1.5 and B = 3.
  factors.ColumnFactorsA = Merge(
      input.columnWeightsA, Merge(input.columnWeights, previous.ColumnFactorsA, Axis::Column, "A", columnsA, sheetName),
      Axis::Column, "A", columnsA, sheetName);
  // The shared weights are checked again with this side's limit, so a label must fit both sides:
  // with 5 columns in A and 4 in B, "E" passes above and is refused here.
  factors.ColumnFactorsB = Merge(
      input.columnWeightsB, Merge(input.columnWeights, previous.ColumnFactorsB, Axis::Column, "B", columnsB, sheetName),
      Axis::Column, "B", columnsB, sheetName);
  factors.RowFactorsA =
      Merge(input.rowWeightsA, Merge(input.rowWeights, previous.RowFactorsA, Axis::Row, "A", rowsA, sheetName),
            Axis::Row, "A", rowsA, sheetName);
  factors.RowFactorsB =
      Merge(input.rowWeightsB, Merge(input.rowWeights, previous.RowFactorsB, Axis::Row, "B", rowsB, sheetName),
            Axis::Row, "B", rowsB, sheetName);
  return factors;
}

}  // namespace Ruvex::Mcp
