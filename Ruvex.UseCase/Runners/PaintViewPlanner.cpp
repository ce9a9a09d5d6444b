/*
 * Builds, for each side of a comparison, an ordered list of sheet names on which its painted copy
 * may open, and wraps the lists in a chooser that painting calls once per copy. The lists are
 * worked out up front, so a call only picks one by side index. In a two-way run the B copy's
 * choice also depends on the sheet the A copy opened on, so A has to be chosen first.
 */
#include "Ruvex.UseCase/Runners/PaintViewPlanner.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::SheetPairComparison;

namespace {

// Differing sheets, then one-sided ones, then every sheet of the side.
std::vector<std::string> ViewCandidates(const BookComparison& book, bool sideA) {
  // The lists may overlap and hold absent names, since a one-sided pair has no name on the other
  // side; Distinct cleans up both. With sheets S1, S2, S3 where only S3 differs and S2 is
  // one-sided, the result is S3, S2, S1.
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
  // The comparison pointer is captured as well, because the B choice walks the sheet pairs when
  // the chooser is called, possibly after the caller has let go of it.
  return RunnerScaffold::ViewChooser(
      [comparison, candidatesA = std::move(candidatesA), candidatesB = std::move(candidatesB)](
          int side, const std::optional<std::string>& activeA) -> std::optional<Excel::PaintViewSpec> {
        if (side == 0) return Excel::PaintViewSpec::Reset(candidatesA);
        if (activeA) {
          for (const auto& pair : *comparison->SheetPairs) {
            if (pair.NameA != *activeA) continue;
            // A's sheet has no partner in B, so the B copy falls back to its own candidates.
            if (!pair.NameB) break;
            // The partner goes first and the usual candidates follow; Distinct drops its second
            // appearance.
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

std::optional<RunnerScaffold::ViewChooser> PaintViewPlanner::ForThreeWay(
    bool reset, const Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr& comparison) {
  if (!comparison) throw Core::Common::ArgumentNullException("comparison");
  if (!reset) return std::nullopt;
  std::array<std::vector<std::string>, 3> candidates;
  for (int side = 0; side < 3; ++side) {
    NameList differing, all;
    for (const auto& unit : comparison->Sheets) {
      const auto& name = side == 0 ? unit.NameO : side == 1 ? unit.NameA : unit.NameB;
      // Any result other than no difference counts for all three sides, so O can open on a sheet
      // that only A changed.
      if (unit.Result() != Core::Comparison::ThreeWay::ThreeWayResult::NoDiff) differing.push_back(name);
      all.push_back(name);
    }
    const NameList sequences[] = {differing, all};
    candidates[static_cast<std::size_t>(side)] = Distinct(sequences);
  }
  return RunnerScaffold::ViewChooser([candidates = std::move(candidates)](int side, const std::optional<std::string>&) {
    return std::optional<Excel::PaintViewSpec>(
        Excel::PaintViewSpec::Reset(candidates[static_cast<std::size_t>(std::clamp(side, 0, 2))]));
  });
}

}  // namespace Ruvex::UseCase
