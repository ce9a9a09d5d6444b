/*
 * Turns the stored pin indices of one scope into the row numbers and column letters that the tools
 * use. From builds a list only for a kind of pin that exists and converts each entry in stored
 * order, with two helpers that carry a missing side through.
 */
#include "Ruvex.Mcp/Results/PinsView.h"

#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Mcp::Results {

namespace {

using Core::Model::A1;

// Index 0 becomes row 1, and a missing index stays missing.
std::optional<int> RowNumber(const std::optional<int>& index) {
  return index ? std::optional<int>(*index + 1) : std::nullopt;
}

std::optional<std::string> Letters(const std::optional<int>& index) {
  return index ? std::optional<std::string>(A1::ColumnToLetters(*index)) : std::nullopt;
}

}  // namespace

std::optional<PinsView> PinsView::From(const Core::Comparison::PinMap& rowPins,
                                       const Core::Comparison::PinMap& columnPins,
                                       const Core::Comparison::AntiPinList& rowAntiPins,
                                       const Core::Comparison::AntiPinList& columnAntiPins) {
  if (rowPins.empty() && columnPins.empty() && rowAntiPins.empty() && columnAntiPins.empty()) return std::nullopt;
  PinsView view;
  // The pin maps are ordered by A index already.
  if (!rowPins.empty()) {
    // The optional must hold a vector before the loop can append through it.
    view.rowPins.emplace();
    for (const auto& [a, b] : rowPins) view.rowPins->push_back({a + 1, b + 1});
  }
  if (!columnPins.empty()) {
    view.colPins.emplace();
    for (const auto& [a, b] : columnPins) view.colPins->push_back({A1::ColumnToLetters(a), A1::ColumnToLetters(b)});
  }
  if (!rowAntiPins.empty()) {
    view.rowAntiPins.emplace();
    // Either side may be empty: index 2 without a partner becomes a = 3 with no b.
    for (const auto& pin : rowAntiPins) view.rowAntiPins->push_back({RowNumber(pin.A()), RowNumber(pin.B())});
  }
  if (!columnAntiPins.empty()) {
    view.colAntiPins.emplace();
    for (const auto& pin : columnAntiPins) view.colAntiPins->push_back({Letters(pin.A()), Letters(pin.B())});
  }
  return view;
}

}  // namespace Ruvex::Mcp::Results
