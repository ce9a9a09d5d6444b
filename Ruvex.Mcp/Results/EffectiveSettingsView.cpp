/*
 * Copies the options of a run into the view that payloads show, switches and numbers as they are,
 * weights and pins through their own views. Those views may come back empty, and what is empty is
 * left unset at both levels, book-wide and per sheet.
 */
#include "Ruvex.Mcp/Results/EffectiveSettingsView.h"

namespace Ruvex::Mcp::Results {

EffectiveSettingsView EffectiveSettingsView::From(const Core::Comparison::ComparisonOptions& options) {
  EffectiveSettingsView view;
  view.considerRowGaps = options.ConsiderRowGaps;
  view.considerColumnGaps = options.ConsiderColumnGaps;
  view.useRarityWeight = options.UseRarityWeight;
  view.compareByFormula = options.CompareByFormula;
  view.enableFuzzyNameMatching = options.EnableFuzzyNameMatching;
  view.detectMoves = options.DetectMoves;
  view.maxRcIterations = options.MaxRcIterations;
  view.moveFloor = options.MoveFloor;
  view.moveOpenCost = options.MoveOpenCost;
  view.weights = WeightsView::From(options.ColumnWeightFactorsA, options.ColumnWeightFactorsB,
                                   options.RowWeightFactorsA, options.RowWeightFactorsB);
  TextMap<WeightsView> sheetWeights;
  // A sheet whose factors give no view gets no entry; the others keep the order of the options.
  for (const auto& [sheet, factors] : *options.PerSheetWeightFactors)
    if (auto weights =
            WeightsView::From(factors.ColumnFactorsA, factors.ColumnFactorsB, factors.RowFactorsA, factors.RowFactorsB))
      sheetWeights.emplace_back(sheet, std::move(*weights));
  // Unset and an empty map compare as different, so leaving it unset keeps views without sheet
  // weights equal.
  if (!sheetWeights.empty()) view.sheetWeights = std::move(sheetWeights);
  view.pins = PinsView::From(options.RowPins, options.ColumnPins, options.RowAntiPins, options.ColumnAntiPins);
  TextMap<PinsView> sheetPins;
  for (const auto& [sheet, pins] : *options.PerSheetPins)
    if (auto sheetView = PinsView::From(pins.RowPins, pins.ColumnPins, pins.RowAntiPins, pins.ColumnAntiPins))
      sheetPins.emplace_back(sheet, std::move(*sheetView));
  if (!sheetPins.empty()) view.sheetPins = std::move(sheetPins);
  view.compareExtras = options.CompareExtras;
  return view;
}

}  // namespace Ruvex::Mcp::Results
