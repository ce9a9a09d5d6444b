#pragma once
// Merges the weights of adjust into a sheet's earlier weight factors, label
// by label: row numbers and column letters of each side, checked against the
// used range of that side as the sheet's snapshot records it (a sheet on one
// side only has no range to check). A weight once set stays until set again.
// Each refusal is a UserSideException with a fixed message.

#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/Pins/SheetWeightFactors.h"
#include "Ruvex.Core/Comparison/Pins/WeightFactorMap.h"
#include "Ruvex.Mcp/Results/TextMap.h"
#include "Ruvex.Mcp/Tools/SheetWeightsInput.h"
#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"

namespace Ruvex::Mcp {

class WeightParse {
 public:
  static constexpr int Unbounded = INT_MAX;

  // Both-sides maps first, then the one-side maps: column A, column B, row A, row B.
  static Core::Comparison::SheetWeightFactors Merge(const std::string& sheetName,
                                                    const UseCase::SheetSnapshot& snapshot,
                                                    const Core::Comparison::SheetWeightFactors& previous,
                                                    const Tools::SheetWeightsInput& input);
  // `previous` itself when nothing is given.
  static Core::Comparison::WeightFactorMap Merge(const std::optional<Results::TextMap<double>>& given,
                                                 const Core::Comparison::WeightFactorMap& previous,
                                                 Core::Comparison::Axis axis, std::string_view side, int limit,
                                                 const std::string& sheetName);
  // "C列", "行12".
  static std::string Label(Core::Comparison::Axis axis, int index);
  // Decimal text (sign and blanks around allowed) above 0 to its 0-based index;
  // none for anything else.
  static std::optional<int> ParseRowNumber(std::string_view text);
};

}  // namespace Ruvex::Mcp
