/*
 * Splits a chart change by matching A's item differences with B's. Key sorts the items into two
 * routes: those about an element of the origin meet through a text key, and those about added
 * elements, which have no key, meet by content through SameAdded. Of runs both routes and returns
 * the classed parts in item order. Unchanged then takes one such part and uses a side's
 * correspondence to find the same element in a chart where it was left alone.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartParts.h"

#include <unordered_map>

#include "Ruvex.Core/Comparison/Objects/ChartItemOrder.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayItems.h"

namespace Ruvex::Core::Comparison::ThreeWay {

namespace {

std::string NumberText(const std::optional<int>& n) { return n ? std::to_string(*n) : std::string(); }

// Without a chart the content is empty text, so two items whose charts are both absent compare as
// equal in content.
std::string PartContent(const ChartItemDiff& item, const Model::SheetChart* chart) {
  return chart ? ThreeWayItems::ContentOf(item, *chart) : std::string();
}

const Model::SheetChart* ChartOf(const ThreeWayChartSide& side) { return side.Chart ? &*side.Chart : nullptr; }

}  // namespace

// Kinds that concern the same origin element share a prefix, so a removal on one side meets a
// change on the other: SeriesOnlyA and SeriesChanged with SeriesA 2 both give "S|2".
std::optional<std::string> ThreeWayChartParts::Key(const ChartItemDiff& item) {
  switch (item.Kind) {
    case ChartItemKind::Title:
    case ChartItemKind::AxisTitles:
    case ChartItemKind::LabelRangeChanged:
      // The kind's own text keeps these three apart even for the same series; the number stays
      // empty when the item has no series.
      return std::string(Comparison::ToString(item.Kind)) + "|" + NumberText(item.SeriesA);
    case ChartItemKind::SeriesOnlyA:
    case ChartItemKind::SeriesChanged:
      return "S|" + NumberText(item.SeriesA);
    case ChartItemKind::ShapeOnlyA:
    case ChartItemKind::ShapeChanged:
      return "H|" + NumberText(item.ShapeA);
    case ChartItemKind::DataLabelOnlyA:
    case ChartItemKind::DataLabelChanged:
      // The bar between the indexes keeps keys distinct: series 1, label 13 gives "L|1|13" and
      // series 11, label 3 gives "L|11|3".
      return "L|" + NumberText(item.SeriesA) + "|" + NumberText(item.LabelA);
    case ChartItemKind::SeriesOnlyB:
    case ChartItemKind::ShapeOnlyB:
    case ChartItemKind::DataLabelOnlyB:
      return std::nullopt;
  }
  return std::nullopt;
}

bool ThreeWayChartParts::SameAdded(const ChartItemDiff& a, const Model::SheetChart* chartA, const ChartItemDiff& b,
                                   const Model::SheetChart* chartB) {
  return a.Kind == b.Kind && a.SeriesA == b.SeriesA && PartContent(a, chartA) == PartContent(b, chartB);
}

std::vector<ThreeWayChartPart> ThreeWayChartParts::Of(const ThreeWayChartChange& chart) {
  const Model::SheetChart *chartA = ChartOf(chart.A), *chartB = ChartOf(chart.B);
  // Both containers point into chart.B.Items, which must stay alive and unchanged until the parts
  // are built.
  std::unordered_map<std::string, const ChartItemDiff*> keyedB;
  std::vector<const ChartItemDiff*> unkeyedB;
  for (const ChartItemDiff& b : chart.B.Items) {
    if (auto key = Key(b))
      keyedB.try_emplace(std::move(*key), &b);
    else
      unkeyedB.push_back(&b);
  }
  std::unordered_map<std::string, bool> used;
  std::vector<char> taken(unkeyedB.size(), 0);
  std::vector<ThreeWayChartPart> parts;
  for (const ChartItemDiff& a : chart.A.Items) {
    const auto key = Key(a);
    if (key) {
      if (const auto it = keyedB.find(*key); it != keyedB.end()) {
        const ChartItemDiff& b = *it->second;
        used[*key] = true;
        // The kind is compared too, so a series removed in A and changed in B is a conflict
        // whatever the contents are.
        const bool same = a.Kind == b.Kind && PartContent(a, chartA) == PartContent(b, chartB);
        parts.push_back({a, b, same ? ThreeWayClass::Same : ThreeWayClass::Conflict});
      } else {
        parts.push_back({a, std::nullopt, ThreeWayClass::A});
      }
      continue;
    }
    bool paired = false;
    // Takes the first free match and marks it, so one addition in B cannot serve two in A: two
    // equal labels added in A and one in B give one Same and one A. Additions that differ in
    // content do not conflict; they become separate A and B parts.
    for (std::size_t j = 0; j < unkeyedB.size() && !paired; ++j)
      if (!taken[j] && SameAdded(a, chartA, *unkeyedB[j], chartB)) {
        taken[j] = 1;
        parts.push_back({a, *unkeyedB[j], ThreeWayClass::Same});
        paired = true;
      }
    if (!paired) parts.push_back({a, std::nullopt, ThreeWayClass::A});
  }
  // Counts only the items without a key, in the order the first loop stored them, so it indexes
  // taken correctly. Keyed items must leave the loop body before the increment, or the flags would
  // shift.
  std::size_t nextUnkeyed = 0;
  for (const ChartItemDiff& b : chart.B.Items) {
    if (const auto key = Key(b)) {
      if (!used.count(*key)) parts.push_back({std::nullopt, b, ThreeWayClass::B});
      continue;
    }
    if (!taken[nextUnkeyed++]) parts.push_back({std::nullopt, b, ThreeWayClass::B});
  }
  // A part with items on both sides is placed by its A item.
  return ChartItemOrder::Sort(std::move(parts),
                              [](const ThreeWayChartPart& p) -> const ChartItemDiff& { return p.A ? *p.A : *p.B; });
}

std::optional<ThreeWayChartParts::Counterpart> ThreeWayChartParts::Unchanged(const ThreeWayChartPart& part,
                                                                             const ThreeWayChartSide& side) {
  const ChartItemDiff& item = part.A ? *part.A : *part.B;
  // A changed chart takes precedence over a kept one, because one element can be untouched in a
  // chart that changed elsewhere.
  const std::optional<Model::SheetChart>& chart = side.Chart ? side.Chart : side.Kept;
  if (!chart) return std::nullopt;
  // Starts without an item, so each case that finds no counterpart still returns the side's chart.
  Counterpart out{*chart, std::nullopt};
  const ChartCorrespondence* map = side.Correspondence.get();
  // Translates the origin's series index into this side's; none without a correspondence, without
  // an origin index or without a mapped series.
  const auto seriesB = [&]() -> std::optional<int> {
    return map && item.SeriesA ? map->SeriesB(*item.SeriesA) : std::nullopt;
  };
  switch (item.Kind) {
    case ChartItemKind::Title:
    case ChartItemKind::AxisTitles:
      out.Item = ChartItemDiff::Of(item.Kind);
      break;
    case ChartItemKind::SeriesOnlyA:
    case ChartItemKind::SeriesChanged:
      // Even a series the other side removed is returned as SeriesChanged, since it exists here.
      // Only the side's index is filled in: origin series 2 mapped to 1 gives an item with B index
      // 1 and no origin index.
      if (const auto s = seriesB()) out.Item = ChartItemDiff::Series(ChartItemKind::SeriesChanged, std::nullopt, s);
      break;
    case ChartItemKind::LabelRangeChanged:
      if (const auto s = seriesB()) out.Item = ChartItemDiff::Series(ChartItemKind::LabelRangeChanged, std::nullopt, s);
      break;
    case ChartItemKind::ShapeOnlyA:
    case ChartItemKind::ShapeChanged:
      if (const auto h = map && item.ShapeA ? map->ShapeB(*item.ShapeA) : std::nullopt)
        out.Item = ChartItemDiff::Shape(ChartItemKind::ShapeChanged, std::nullopt, h);
      break;
    case ChartItemKind::DataLabelOnlyA:
    case ChartItemKind::DataLabelChanged: {
      const auto s = seriesB();
      const auto l = map && item.SeriesA && item.LabelA ? map->LabelB(*item.SeriesA, *item.LabelA) : std::nullopt;
      // A label is addressed by its series and its own index, so both must be mapped.
      if (s && l) {
        ChartItemDiff d = ChartItemDiff::Of(ChartItemKind::DataLabelChanged);
        d.SeriesB = s;
        d.LabelB = l;
        out.Item = d;
      }
      break;
    }
    // An element the other side added has no origin index to translate, so only the chart is
    // returned.
    case ChartItemKind::SeriesOnlyB:
    case ChartItemKind::ShapeOnlyB:
    case ChartItemKind::DataLabelOnlyB:
      break;
  }
  return out;
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
