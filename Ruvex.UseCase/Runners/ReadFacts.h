#pragma once
// The facts that read diagnostics and results give a run's report and log:
// sheet pairs whose charts were not compared, and the sides whose styles
// could not be read (with the strikes that then cannot be told apart).

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"

namespace Ruvex::UseCase {

class ReadFacts {
 public:
  using Diagnostics = Excel::BookReadDiagnostics;
  using ItemGroups = std::vector<std::vector<Excel::DiagnosticItem>>;
  using OptText = std::optional<std::string>;

  // One group per sheet pair whose charts were not compared, in pair order.
  static ItemGroups UncomparedChartPairs(const Core::Comparison::BookComparison& book, const std::string& sideA,
                                         const std::string& pathA, const std::string& sideB, const std::string& pathB);
  // Either two-way half of the triple has a chart on either sheet.
  static bool HasCharts(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit);

  // The sides whose styles could not be read; nothing when none.
  static std::optional<Core::Comparison::UnreadStyles> UnreadStylesOf(const Diagnostics& diagnostics,
                                                                      const OptText& pathO, const OptText& pathA,
                                                                      const OptText& pathB);
  static std::optional<Core::Comparison::UnreadStyles> UnreadStylesOf(bool unreadO, bool unreadA, bool unreadB,
                                                                      const OptText& pathO, const OptText& pathA,
                                                                      const OptText& pathB);
  // The styles of the two-way sub-comparison O against `side` ('A' or 'B').
  static std::optional<Core::Comparison::UnreadStyles> PairStyles(
      const std::optional<Core::Comparison::UnreadStyles>& styles, char side);

  // When only O's styles were unreadable: whether A or B strikes any cell,
  // since those strikes could not be told from O's.
  static std::optional<Core::Comparison::UnreadStyles> WithStrikesOf(
      const std::optional<Core::Comparison::UnreadStyles>& styles, std::span<const Core::Comparison::SheetPtr> sheetsA,
      std::span<const Core::Comparison::SheetPtr> sheetsB);
};

}  // namespace Ruvex::UseCase
