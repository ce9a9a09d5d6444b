#pragma once
// The small texts of run-log lines and labels: side labels of sheets, books
// and folders, result lines and mark texts.

#include <optional>
#include <vector>

#include <string>
#include <string_view>
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayNameChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnitComparison.h"

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/CodeComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"

namespace Ruvex::UseCase {

class ProgressText {
 public:
  using OptText = std::optional<std::string>;

  // "Book comparison result: {differs}"
  static std::string ResultLine(std::string_view textKey, std::string_view value);
  // "A:[a] vs B:[b]"
  static std::string Pair(const OptText& nameA, const OptText& nameB);
  // "A:[a] vs O:[o] vs B:[b]"
  static std::string Triple(const OptText& nameA, const OptText& nameO, const OptText& nameB);
  // "A:[a]  B:[b]"
  static std::string SheetSides(const OptText& nameA, const OptText& nameB);
  // The mark text of a single sheet run.
  static std::string Sheet(const Core::Comparison::SheetComparison& comparison);
  // The whole line of a sheet that only one side has.
  static std::string SheetGap(const Core::Comparison::SheetPairComparison& pair);
  // A macro or query row: "A:[Module1]  B:[Module1]  {differs}".
  static std::string Code(const Core::Comparison::ICodeComparison& unit);
  // The mark text of a three-way sheet triple.
  static std::string Unit(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit);
  // "O:[s]  A:[s]  B:[s]  {A changed}"
  static std::string UnitRow(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit);
  // The rows of the defined names that a side changed.
  static std::vector<std::string> Names(const std::vector<Core::Comparison::ThreeWay::ThreeWayNameChange>& changes);
};

}  // namespace Ruvex::UseCase
