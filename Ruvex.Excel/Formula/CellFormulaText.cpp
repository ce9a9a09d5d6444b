/*
 * Display chooses a cell's shown text; StrikeRangesFor then compares that text with the content to
 * decide which strikes fit it.
 */
#include "Ruvex.Excel/Formula/CellFormulaText.h"

#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formula/A1Denormalizer.h"

namespace Ruvex::Excel {

std::string CellFormulaText::Display(const Core::Model::Cell& cell) {
  if (cell.Formula()) return "=" + A1Denormalizer::ToA1(*cell.Formula(), cell.Row(), cell.Column());
  return std::string(cell.Content());
}

std::optional<std::string> CellFormulaText::StrikeRangesFor(const Core::Model::Cell& cell, std::string_view shown) {
  if (shown == cell.Content()) return cell.Strikes();
  // The length is counted in UTF-16 units, not in the UTF-8 bytes of `shown`.
  if (cell.Strikes()) return Core::Model::StrikeRanges::Whole(static_cast<int>(Core::Text::Utf16Length(shown)));
  return std::nullopt;
}

}  // namespace Ruvex::Excel
