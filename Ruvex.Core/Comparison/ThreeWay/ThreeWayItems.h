#pragma once
// Turns the shape and chart results of the two halves of a three-way sheet
// comparison into three-way changes. Items are tied through the origin: an
// origin item is the same thing on both sides when each half paired it with an
// item of its side (changed or found equal). Items added on both sides pair by
// the anchored greedy pairing, anchors carried from A to B through the lines
// both halves matched to the same origin line. When some side's items could
// not be read, what can still be seen is listed with unverified classes.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ruvex.Core/Comparison/Objects/ChartDiff.h"
#include "Ruvex.Core/Comparison/Objects/ObjectDiff.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayObjectChange.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayItems {
 public:
  using KeptParts = std::unordered_map<Model::SheetChart, std::shared_ptr<const ChartCorrespondence>>;

  // `oa` and `ob` share the origin as their sheet A.
  static std::vector<ThreeWayObjectChange> Objects(const SheetComparison& oa, const SheetComparison& ob);
  static std::vector<ThreeWayChartChange> Charts(const SheetComparison& oa, const SheetComparison& ob);

  // (A line, B line) of every origin line matched in both halves, in the order of O-A's pairs.
  static Matching::Pairing ThroughO(std::span<const Matching::Correspondence> oaPairs,
                                    std::span<const Matching::Correspondence> obPairs);
  // A change against an unchanged side is that side's; both changed: Same
  // when `same` holds; both deleted: Same; a change against a deletion conflicts.
  static ThreeWayClass Classify(ItemState a, ItemState b, const std::function<bool()>& same);
  // Two changed chart sides made the same item changes with the same contents.
  static bool SameChange(const ThreeWayChartSide& a, const ThreeWayChartSide& b);
  // The content of a chart item on the side's chart, as compared between sides.
  static std::string ContentOf(const ChartItemDiff& item, const Model::SheetChart& chart);
  // Title (or name), U+0001, the number of series: charts added on both sides
  // with equal keys pair first.
  static std::string HeadingKey(const Model::SheetChart& chart);

  static ThreeWayObjectSide SideOf(const ObjectDiff* difference, std::optional<Model::SheetObject> kept);
  static ThreeWayChartSide SideOf(const ChartDiff* difference, const std::optional<Model::SheetChart>& kept,
                                  const KeptParts& parts);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
