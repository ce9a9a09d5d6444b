#include "Ruvex.UseCase/Runners/PaintViewPlanner.h"

#include <unordered_set>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::SheetPairComparison;

namespace {

// Differing sheets, then one-sided ones, then every sheet of the side.
std::vector<std::string> ViewCandidates(const BookComparison& book, bool sideA) {
  PaintViewPlanner::NameList differing, oneSided, all;
  for (const SheetPairComparison& pair : *book.SheetPairs) {
    const auto& name = sideA ? pair.NameA : pair.NameB;
    if (pair.Comparison && pair.Comparison->HasDiff()) differing.push_back(name);
    if (sideA ? pair.IsOnlyA() : pair.IsOnlyB()) oneSided.push_back(name);
    all.push_back(name);
  }
  const PaintViewPlanner::NameList sequences[] = {differing, oneSided, all};
  return PaintViewPlanner::Distinct(sequences);
}

}  // namespace

std::optional<RunnerScaffold::ViewChooser> PaintViewPlanner::ForBook(bool reset,
                                                                     const BookComparison::Ptr& comparison) {
  if (!comparison) throw Core::Common::ArgumentNullException("comparison");
  if (!reset) return std::nullopt;
  auto candidatesA = ViewCandidates(*comparison, true);
  auto candidatesB = ViewCandidates(*comparison, false);
  return RunnerScaffold::ViewChooser(
      [comparison, candidatesA = std::move(candidatesA), candidatesB = std::move(candidatesB)](
          int side, const std::optional<std::string>& activeA) -> std::optional<Excel::PaintViewSpec> {
        if (side == 0) return Excel::PaintViewSpec::Reset(candidatesA);
        if (activeA) {
          for (const auto& pair : *comparison->SheetPairs) {
            if (pair.NameA != *activeA) continue;
            if (!pair.NameB) break;
            const NameList sequences[] = {{pair.NameB}, NameList(candidatesB.begin(), candidatesB.end())};
            return Excel::PaintViewSpec::Reset(Distinct(sequences));
          }
        }
        return Excel::PaintViewSpec::Reset(candidatesB);
      });
}

std::vector<std::string> PaintViewPlanner::Distinct(std::span<const NameList> sequences) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const auto& sequence : sequences)
    for (const auto& name : sequence)
      if (name && seen.insert(*name).second) names.push_back(*name);
  return names;
}

}  // namespace Ruvex::UseCase
