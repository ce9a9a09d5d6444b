/*
 * Converts weight factors from 0-based line indexes to the labels a user sees. One shared routine
 * does the conversion, and the row and column variants differ only in the label function they pass
 * to it.
 */
#include "Ruvex.Mcp/Results/WeightsView.h"

#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Mcp::Results {

std::optional<WeightsView> WeightsView::From(const Core::Comparison::WeightFactorMap& columnsA,
                                             const Core::Comparison::WeightFactorMap& columnsB,
                                             const Core::Comparison::WeightFactorMap& rowsA,
                                             const Core::Comparison::WeightFactorMap& rowsB) {
  if (columnsA.empty() && columnsB.empty() && rowsA.empty() && rowsB.empty()) return std::nullopt;
  // The initialisers follow the field order: columns A, columns B, rows A, rows B. All four fields
  // have one type, so a swapped pair would still compile. A side without factors becomes an absent
  // field.
  return WeightsView{Columns(*columnsA), Columns(*columnsB), Rows(*rowsA), Rows(*rowsB)};
}

std::optional<TextMap<double>> WeightsView::Columns(const std::map<int, double>& factors) {
  return ToA1(factors, [](int index) { return Core::Model::A1::ColumnToLetters(index); });
}

std::optional<TextMap<double>> WeightsView::Rows(const std::map<int, double>& factors) {
  // Widened before adding 1, so the largest int index cannot overflow; index 11 gives "12".
  return ToA1(factors, [](int index) { return std::to_string(static_cast<long long>(index) + 1); });
}

std::optional<TextMap<double>> WeightsView::ToA1(const std::map<int, double>& factors,
                                                 const std::function<std::string(int)>& label) {
  if (factors.empty()) return std::nullopt;
  TextMap<double> labelled;
  labelled.reserve(factors.size());
  // std::map holds the entries by ascending index already.
  for (const auto& [index, factor] : factors) labelled.emplace_back(label(index), factor);
  return labelled;
}

}  // namespace Ruvex::Mcp::Results
