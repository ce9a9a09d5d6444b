/*
 * Pairs the charts of two sheets, finds what differs inside each pair and stores the outcome on a
 * copy of the sheet or book comparison. Match turns each chart into a Normalized form, pairs these
 * first by equal Signature and then by a cost made of Similarity and anchor distance, and lets
 * CompareContents decide whether a pair is changed or the same. The WithCharts functions build the
 * reference mapper and hand sheets to Attach, which turns a failure into an uncompared result. The
 * only state kept here between calls is the thread-local probe.
 */
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <unordered_map>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Comparison/Objects/AnchoredGreedyMatcher.h"
#include "Ruvex.Core/Comparison/Objects/ChartItemOrder.h"
#include "Ruvex.Core/Comparison/Objects/ObjectMatcher.h"
#include "Ruvex.Core/Model/ChartDisplayText.h"
#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Comparison {

using Model::ChartDataLabel;
using Model::ChartSeries;
using Model::SheetChart;
using Model::SheetObject;
using OptText = std::optional<std::string>;
using K = ChartItemKind;

namespace {

// Empty unless a ScopedFaultProbe is alive on this thread; Attach tests it before calling. Being
// thread-local, a probe does not reach comparisons that run on other threads.
thread_local ChartComparator::FaultProbe t_probe;

// Keeps neighbouring elements of a Signature apart. Without it, title "A" with axis title "B" and
// a lone title "AXB" would both read "TAXB".
constexpr char kSeparator = '\x02';

// Absent text still yields the bare letter, so a series without a name keeps its place in the
// element list. Absent and empty text look alike here; CompareContents still tells them apart.
std::string Letter(char letter, const OptText& text) { return text ? letter + *text : std::string(1, letter); }

// The anchor is the chart's own, not mapped to the other side; the matcher receives the row and
// column maps for that.
CellAnchor AnchorOf(const ChartComparator::Normalized* n) { return {n->Chart->AnchorRow(), n->Chart->AnchorColumn()}; }

// ---- Series ---------------------------------------------------------------------

struct SeriesResult {
  // In the order found; CompareContents sorts them together with the title and shape items.
  std::vector<ChartItemDiff> Items;
  // Ordered by B index, and includes pairs without any difference.
  std::vector<ChartSeriesPair> Pairs;
};

// Data labels of one series pair: same point and text, then same text
// elsewhere (both silent), then same point with another text (changed).
void CompareLabels(const std::vector<ChartDataLabel>& la, const std::vector<ChartDataLabel>& lb, int a, int b,
                   SeriesResult& out, IndexPairs& labelPairs) {
  if (la.empty() && lb.empty()) return;
  // Shared by the three passes below: a label paired in one pass is out of reach for the later
  // ones.
  std::vector<char> pairedA(la.size(), 0), pairedB(lb.size(), 0);
  std::vector<ChartItemDiff> changed;
  using Key = std::pair<int, OptText>;
  // Labels of B wait in one queue per key in list order, and each label of A takes the front one,
  // so duplicates pair first with first and no B label is used twice. Only the pass called with
  // report set records a change.
  const auto pass = [&](auto keyOf, bool report) {
    std::map<Key, std::deque<std::size_t>> queues;
    for (std::size_t j = 0; j < lb.size(); ++j)
      if (!pairedB[j]) queues[keyOf(lb[j])].push_back(j);
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t i = 0; i < la.size(); ++i) {
      if (pairedA[i]) continue;
      const auto it = queues.find(keyOf(la[i]));
      if (it == queues.end() || it->second.empty()) continue;
      const std::size_t j = it->second.front();
      it->second.pop_front();
      found.emplace_back(i, j);
      labelPairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
      if (report)
        changed.push_back(ChartItemDiff::Label(K::DataLabelChanged, a, b, static_cast<int>(i), static_cast<int>(j)));
    }
    // Without these marks the next pass would pair the same labels again, and the loops at the end
    // would list them as one-sided.
    for (const auto& [i, j] : found) pairedA[i] = pairedB[j] = 1;
  };
  // The order runs from strictest to loosest. With A labels (0,"x"), (1,"y") and B labels (0,"y"),
  // (1,"z"), the first pass finds nothing, the second pairs A1 with B0 on "y", and the third finds
  // no common point for A0 and B1, which end up as OnlyA and OnlyB.
  pass([](const ChartDataLabel& l) { return Key{l.Point, l.Content}; }, false);
  // The constant 0 takes the point out of the key, so only the text counts.
  pass([](const ChartDataLabel& l) { return Key{0, l.Content}; }, false);
  // The constant nullopt takes the text out of the key, so only the point counts. Equal texts were
  // used up by the pass before, so what pairs here differs in text.
  pass([](const ChartDataLabel& l) { return Key{l.Point, std::nullopt}; }, true);
  out.Items.insert(out.Items.end(), changed.begin(), changed.end());
  for (std::size_t i = 0; i < la.size(); ++i)
    if (!pairedA[i])
      out.Items.push_back(ChartItemDiff::Label(K::DataLabelOnlyA, a, b, static_cast<int>(i), std::nullopt));
  for (std::size_t j = 0; j < lb.size(); ++j)
    if (!pairedB[j])
      out.Items.push_back(ChartItemDiff::Label(K::DataLabelOnlyB, a, b, std::nullopt, static_cast<int>(j)));
}

// Pairs series by name, then by values reference, then by series number, and compares each pair
// field by field. The number vectors are indexed by series position, so they need an entry for
// each series of their side.
SeriesResult CompareSeries(const std::vector<ChartSeries>& sa, const std::vector<ChartSeries>& sb,
                           const std::vector<int>& numbersA, const std::vector<int>& numbersB) {
  std::vector<char> usedA(sa.size(), 0), usedB(sb.size(), 0);
  std::vector<std::pair<int, int>> pairs;
  // Each pass pairs every unpaired A series with the first unpaired B series of
  // the same key; B series wait in per-key queues in ascending order.
  const auto pass = [&](auto keyA, auto keyB) {
    using Key = typename decltype(keyA(std::size_t{0}))::value_type;
    std::map<Key, std::deque<std::size_t>> queues;
    for (std::size_t b = 0; b < sb.size(); ++b)
      if (!usedB[b])
        if (auto key = keyB(b)) queues[*key].push_back(b);
    for (std::size_t a = 0; a < sa.size(); ++a) {
      if (usedA[a]) continue;
      const auto key = keyA(a);
      if (!key) continue;
      const auto it = queues.find(*key);
      if (it == queues.end() || it->second.empty()) continue;
      const std::size_t b = it->second.front();
      it->second.pop_front();
      // Marked at once, since the later passes and the OnlyA and OnlyB loops read these flags.
      usedA[a] = usedB[b] = 1;
      pairs.emplace_back(static_cast<int>(a), static_cast<int>(b));
    }
  };
  // A name match outranks the others: a series that kept its name but got new values is paired
  // here and reported as changed, not as one removed and one added.
  pass([&](std::size_t i) { return sa[i].Name; }, [&](std::size_t i) { return sb[i].Name; });
  pass([&](std::size_t i) { return sa[i].Values; }, [&](std::size_t i) { return sb[i].Values; });
  // Each series has a number, so this pass catches those that share neither name nor values with a
  // free partner.
  pass([&](std::size_t i) { return std::optional<int>(numbersA[i]); },
       [&](std::size_t i) { return std::optional<int>(numbersB[i]); });
  // The passes append in order of A within each pass; this puts the pairs in B order. Names
  // [Sales, Cost] against [Cost, Sales] give (0,1), (1,0), which become (1,0), (0,1).
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return x.second < y.second; });

  SeriesResult out;
  for (const auto& [a, b] : pairs) {
    const ChartSeries& x = sa[static_cast<std::size_t>(a)];
    const ChartSeries& y = sb[static_cast<std::size_t>(b)];
    // The differing fields of a pair are gathered into one SeriesChanged item. A changed label
    // range is an item of its own, so one pair can yield both.
    ChartSeriesFields fields = ChartSeriesFields::None;
    if (x.Name != y.Name) fields = fields | ChartSeriesFields::Name;
    if (x.Values != y.Values) fields = fields | ChartSeriesFields::Values;
    if (x.Categories != y.Categories) fields = fields | ChartSeriesFields::Categories;
    if (fields != ChartSeriesFields::None) out.Items.push_back(ChartItemDiff::Series(K::SeriesChanged, a, b, fields));
    if (x.LabelRange != y.LabelRange) out.Items.push_back(ChartItemDiff::Series(K::LabelRangeChanged, a, b));
    IndexPairs labelPairs;
    CompareLabels(x.Labels, y.Labels, a, b, out, labelPairs);
    // Recorded even when nothing differs, so that the correspondence covers unchanged series too.
    out.Pairs.push_back({a, b, Common::SharedCollection<IndexPairs>(std::move(labelPairs))});
  }
  for (std::size_t a = 0; a < sa.size(); ++a)
    if (!usedA[a]) out.Items.push_back(ChartItemDiff::Series(K::SeriesOnlyA, static_cast<int>(a), std::nullopt));
  for (std::size_t b = 0; b < sb.size(); ++b)
    if (!usedB[b]) out.Items.push_back(ChartItemDiff::Series(K::SeriesOnlyB, std::nullopt, static_cast<int>(b)));
  return out;
}

// ---- Shapes inside the chart ------------------------------------------------------

// Every item names its shapes by their places in the charts' lists, as the
// matcher found them: identical shapes are not told apart by value.
void CompareShapes(const std::vector<SheetObject>& a, const std::vector<SheetObject>& b,
                   std::vector<ChartItemDiff>& items, IndexPairs& pairs) {
  if (a.empty() && b.empty()) return;
  std::vector<ObjectMatcher::ObjectPair> same;
  std::vector<ObjectMatcher::Places> samePlaces;
  // Diffs come back as the result, while places of the equal shapes come back through samePlaces.
  // Both are needed to fill the pair list.
  const auto diffs = ObjectMatcher::Match(a, b, {}, {}, same, &samePlaces);
  for (const auto& d : diffs) {
    switch (d.Kind) {
      case ObjectDiffKind::Changed:
        items.push_back(ChartItemDiff::Shape(K::ShapeChanged, d.IndexA, d.IndexB));
        // A changed shape still has a counterpart, so it goes into the pairs as well as the items;
        // one-sided shapes go into the items only.
        pairs.emplace_back(d.IndexA, d.IndexB);
        break;
      case ObjectDiffKind::OnlyA:
        items.push_back(ChartItemDiff::Shape(K::ShapeOnlyA, d.IndexA, std::nullopt));
        break;
      case ObjectDiffKind::OnlyB:
        items.push_back(ChartItemDiff::Shape(K::ShapeOnlyB, std::nullopt, d.IndexB));
        break;
    }
  }
  for (const auto& [ia, ib] : samePlaces) pairs.emplace_back(ia, ib);
}

}  // namespace

// ---- Normalized form --------------------------------------------------------------

ChartComparator::Normalized ChartComparator::Normalized::Of(const SheetChart& chart, const TextMap& map) {
  Normalized n;
  // A borrowed pointer: the chart must outlive this object, because CompareContents goes back to
  // it for shapes and series numbers.
  n.Chart = &chart;
  n.Title = map(chart.Title());
  // A title that maps to nothing becomes an empty string, so the number of axis titles stays the
  // same. Sorting then makes ["Year","Amount"] equal to ["Amount","Year"].
  for (const auto& t : chart.AxisTitles()) n.AxisTitles.push_back(map(t).value_or(""));
  std::sort(n.AxisTitles.begin(), n.AxisTitles.end(), Text::Utf16OrdinalLess{});
  n.Series.reserve(chart.Series().size());
  for (const ChartSeries& s : chart.Series()) {
    // Works on a copy, so the chart itself keeps its references as read.
    ChartSeries m = s;
    m.Name = map(s.Name);
    m.Values = map(s.Values);
    m.Categories = map(s.Categories);
    m.LabelRange = map(s.LabelRange);
    // A label whose text maps to nothing keeps its original text, unlike the series fields above,
    // which take the mapper's result as it is.
    for (auto& label : m.Labels)
      if (auto mapped = map(label.Content)) label.Content = std::move(mapped);
    n.Series.push_back(std::move(m));
  }
  // The leading letter keeps kinds apart in Similarity: a title "Sales" (TSales) does not count as
  // a match for a series name "Sales" (NSales).
  if (n.Title) n.Elements.push_back("T" + *n.Title);
  for (const auto& t : n.AxisTitles) n.Elements.push_back("X" + t);
  for (const auto& s : n.Series) {
    n.Elements.push_back(Letter('N', s.Name));
    n.Elements.push_back(Letter('V', s.Values));
  }
  for (const auto& s : n.Series) {
    for (const auto& label : s.Labels) n.Elements.push_back(Letter('L', label.Content));
    if (s.LabelRange) n.Elements.push_back("R" + *s.LabelRange);
  }
  // Shape text is taken unmapped, and shapes without text leave no trace here, so equal signatures
  // do not prove equal contents.
  for (const auto& shape : chart.Shapes())
    if (!shape.Text().empty()) n.Elements.push_back("S" + shape.Text());
  for (std::size_t i = 0; i < n.Elements.size(); ++i) {
    if (i > 0) n.Signature += kSeparator;
    n.Signature += n.Elements[i];
  }
  // Categories go into Signature but not into Elements: a pair that differs only there fails the
  // exact pass yet has Similarity 1. With | for the separator, title "Q" and one series "S"
  // without values or categories give "TQ|NS|V|C".
  for (const auto& s : n.Series) {
    if (!n.Signature.empty() || !n.Elements.empty()) n.Signature += kSeparator;
    n.Signature += Letter('C', s.Categories);
  }
  return n;
}

// Each entry of a can be matched once. For {N, N, V} against {N, V, V} the second V finds its
// count used up, so 2 of 3 match and the result is about 0.67. If just one list is empty the
// result is 0.
double ChartComparator::Similarity(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.empty() && b.empty()) return 1.0;
  // The keys are views into the strings of a, which outlive this map.
  std::unordered_map<std::string_view, int> counts;
  for (const auto& e : a) ++counts[e];
  int matched = 0;
  for (const auto& e : b) {
    const auto it = counts.find(e);
    if (it != counts.end() && it->second > 0) {
      --it->second;
      ++matched;
    }
  }
  return static_cast<double>(matched) / static_cast<double>(std::max(a.size(), b.size()));
}

// Both charts must already be normalised into the same coordinates, since references are compared
// as plain text. Anchors are not looked at, so a chart that only moved yields no items.
ChartComparator::Contents ChartComparator::CompareContents(const Normalized& a, const Normalized& b) {
  std::vector<ChartItemDiff> items;
  if (a.Title != b.Title) items.push_back(ChartItemDiff::Of(K::Title));
  if (a.AxisTitles != b.AxisTitles) items.push_back(ChartItemDiff::Of(K::AxisTitles));
  SeriesResult series = CompareSeries(a.Series, b.Series, Model::ChartDisplayText::SeriesNumbers(*a.Chart),
                                      Model::ChartDisplayText::SeriesNumbers(*b.Chart));
  // The items are copied out here, and only the pairs are moved from the result further down.
  items.insert(items.end(), series.Items.begin(), series.Items.end());
  IndexPairs shapePairs;
  CompareShapes(a.Chart->Shapes(), b.Chart->Shapes(), items, shapePairs);
  Contents c;
  c.Items = ChartItemOrder::Sort(std::move(items));
  // Built even when there are no items, because Match passes it on for unchanged pairs as well.
  c.Correspondence =
      std::make_shared<const ChartCorrespondence>(ChartCorrespondence::SeriesPairs(std::move(series.Pairs)),
                                                  ChartCorrespondence::ShapePairs(std::move(shapePairs)));
  return c;
}

bool ChartComparator::SameContents(const SheetChart& a, const SheetChart& b) {
  const ChartReferenceMapper& empty = ChartReferenceMapper::Empty();
  // Both sides go through NormalizeB, as neither is to be carried into the coordinates of the
  // other.
  const Normalized::TextMap map = [&](const OptText& t) { return empty.NormalizeB(t); };
  return CompareContents(Normalized::Of(a, map), Normalized::Of(b, map)).Items.empty();
}

std::vector<ChartDiff> ChartComparator::Match(const Model::Sheet::ChartList& a, const Model::Sheet::ChartList& b,
                                              std::span<const Matching::Correspondence> rowPairs,
                                              std::span<const Matching::Correspondence> columnPairs,
                                              const ChartReferenceMapper& mapper, std::vector<SameChart>& same) {
  // Cleared before the early return, so the caller does not see entries from a previous call. A
  // null list on either side, or two empty ones, gives no diffs.
  same.clear();
  if (!a || !b || (a->empty() && b->empty())) return {};
  // Only side A is mapped; side B is merely normalised, so both end up in B coordinates.
  const Normalized::TextMap mapA = [&](const OptText& t) { return mapper.MapA(t); };
  const Normalized::TextMap mapB = [&](const OptText& t) { return mapper.NormalizeB(t); };
  std::vector<Normalized> na, nb;
  na.reserve(a->size());
  nb.reserve(b->size());
  for (const auto& c : *a) na.push_back(Normalized::Of(c, mapA));
  for (const auto& c : *b) nb.push_back(Normalized::Of(c, mapB));
  // Pointers into na and nb, taken once both vectors are complete; adding to either after this
  // could leave them dangling.
  std::vector<const Normalized*> restA, restB;
  for (const auto& n : na) restA.push_back(&n);
  for (const auto& n : nb) restB.push_back(&n);

  const IndexMap rowMap(rowPairs), columnMap(columnPairs);
  std::vector<std::pair<const Normalized*, const Normalized*>> accepted;
  const auto onPair = [&](const Normalized* x, const Normalized* y) { accepted.emplace_back(x, y); };
  // Charts with equal signatures pair first, nearest by anchor, with no limit on the distance. The
  // second call and the OnlyA and OnlyB loops rely on accepted charts being taken out of restA and
  // restB.
  AnchoredGreedyMatcher::Match(
      restA, restB, AnchorOf, rowMap, columnMap,
      [](const Normalized* x, const Normalized* y) { return x->Signature == y->Signature; },
      [](const Normalized*, const Normalized*, double distance) { return distance; },
      std::numeric_limits<double>::infinity(), onPair);
  // Any two remaining charts may pair if the cost stays within 12. Similarity 0.5 at distance 3
  // costs 5 + 3 = 8, while the same likeness at distance 8 costs 13 and is too much.
  AnchoredGreedyMatcher::Match(
      restA, restB, AnchorOf, rowMap, columnMap, [](const Normalized*, const Normalized*) { return true; },
      [](const Normalized* x, const Normalized* y, double distance) {
        return (1.0 - Similarity(x->Elements, y->Elements)) * 10.0 + distance;
      },
      12.0, onPair);

  std::vector<ChartDiff> diffs;
  for (const auto& [x, y] : accepted) {
    Contents c = CompareContents(*x, *y);
    // The items decide, not the pass that made the pair. Equal label texts in another order change
    // Signature but yield no item, so such a pair still counts as the same.
    if (c.Items.empty())
      same.push_back({*x->Chart, *y->Chart, c.Correspondence});
    else
      diffs.push_back({ChartDiffKind::Changed, *x->Chart, *y->Chart, ChartItems(std::move(c.Items)), c.Correspondence});
  }
  // What neither pass could pair is one-sided. The charts are copied into the diffs, so the result
  // does not depend on the local vectors.
  for (const Normalized* x : restA)
    diffs.push_back({ChartDiffKind::OnlyA, *x->Chart, std::nullopt, ChartItems(), ChartCorrespondence::Empty()});
  for (const Normalized* y : restB)
    diffs.push_back({ChartDiffKind::OnlyB, std::nullopt, *y->Chart, ChartItems(), ChartCorrespondence::Empty()});
  // Kind serves as the last key by its enum value: Changed, OnlyA, OnlyB.
  return AnchoredGreedyMatcher::InDisplayOrder(
      std::move(diffs),
      [](const ChartDiff& d) {
        return d.A ? std::optional<CellAnchor>(CellAnchor{d.A->AnchorRow(), d.A->AnchorColumn()}) : std::nullopt;
      },
      [](const ChartDiff& d) {
        // Needs a diff that has a B side. OnlyA diffs have none, but for them the function above
        // already supplies an anchor.
        return CellAnchor{d.B->AnchorRow(), d.B->AnchorColumn()};
      },
      [](const ChartDiff& d) { return static_cast<int>(d.Kind); });
}

// ---- Attaching results ----------------------------------------------------------------

SheetComparison::Ptr ChartComparator::Uncompared(const SheetComparison::Ptr& comparison) {
  // Changes a copy, so the comparison passed in stays as it was.
  auto copy = std::make_shared<SheetComparison>(*comparison);
  copy->ChartDiffs = SharedList<ChartDiff>();
  // Tells an empty diff list that follows a failure from one that means no differences.
  copy->ChartsUncompared = true;
  return copy;
}

SheetComparison::Ptr ChartComparator::Attach(const SheetComparison::Ptr& comparison,
                                             const ChartReferenceMapper& mapper) {
  // Checked outside the try, so a null argument reaches the caller as an exception and is not
  // reported as a chart failure.
  if (!comparison) throw Common::ArgumentNullException("comparison");
  try {
    // Inside the try, so whatever the probe throws takes the same path as a real failure.
    if (t_probe) t_probe(*comparison);
    std::vector<SameChart> same;
    auto diffs = Match(comparison->Sheets.A->Charts(), comparison->Sheets.B->Charts(), comparison->RowPairs->ToVector(),
                       comparison->ColumnPairs->ToVector(), mapper, same);
    // Copied only after Match has succeeded, so a failure cannot leave a half-filled result.
    auto copy = std::make_shared<SheetComparison>(*comparison);
    copy->ChartDiffs = SharedList<ChartDiff>(std::move(diffs));
    copy->SameCharts = SharedList<SameChart>(std::move(same));
    return copy;
  } catch (...) {
    Common::CaughtFailures::Report(std::current_exception(), StepTag);
    return Uncompared(comparison);
  }
}

SheetComparison::Ptr ChartComparator::WithCharts(const SheetComparison::Ptr& comparison) {
  if (!comparison) throw Common::ArgumentNullException("comparison");
  if (!comparison->HasAnyChart()) return comparison;
  // Attach handles its own failures; this try is there for building the mapper.
  try {
    const ChartReferenceMapper mapper(std::vector<ChartReferenceMapper::SheetPair>{
        {comparison->Sheets.A->Name(), comparison->Sheets.B->Name(), comparison}});
    return Attach(comparison, mapper);
  } catch (...) {
    Common::CaughtFailures::Report(std::current_exception(), StepTag);
    return Uncompared(comparison);
  }
}

BookComparison::Ptr ChartComparator::WithCharts(const BookComparison::Ptr& book) {
  if (!book) throw Common::ArgumentNullException("book");
  const auto hasChart = [](const SheetPairComparison& p) { return p.Comparison && p.Comparison->HasAnyChart(); };
  if (std::none_of(book->SheetPairs.begin(), book->SheetPairs.end(), hasChart)) return book;
  auto copy = std::make_shared<BookComparison>(*book);
  try {
    // Sheet pairs without charts are included too, because a chart can draw its data from another
    // sheet.
    std::vector<ChartReferenceMapper::SheetPair> sheets;
    for (const auto& p : book->SheetPairs)
      if (p.Comparison) sheets.push_back({p.NameA.value_or(""), p.NameB.value_or(""), p.Comparison});
    const ChartReferenceMapper mapper(sheets);
    std::vector<SheetPairComparison> pairs;
    pairs.reserve(book->SheetPairs.size());
    // One mapper serves all sheets. A failure in one sheet is caught in Attach, so the others keep
    // their results, and pairs without a chart pass through unchanged.
    for (const auto& p : book->SheetPairs)
      pairs.push_back(hasChart(p) ? SheetPairComparison{p.NameA, p.NameB, Attach(p.Comparison, mapper)} : p);
    copy->SheetPairs = SharedList<SheetPairComparison>(std::move(pairs));
  } catch (...) {
    // Reached when the mapper or the list cannot be built. It starts again from the original book
    // and marks each pair that has a chart as uncompared.
    Common::CaughtFailures::Report(std::current_exception(), StepTag);
    std::vector<SheetPairComparison> pairs;
    for (const auto& p : book->SheetPairs)
      pairs.push_back(hasChart(p) ? SheetPairComparison{p.NameA, p.NameB, Uncompared(p.Comparison)} : p);
    copy->SheetPairs = SharedList<SheetPairComparison>(std::move(pairs));
  }
  return copy;
}

// ---- Test seam ----------------------------------------------------------------------------

ChartComparator::ScopedFaultProbe::ScopedFaultProbe(FaultProbe probe) : previous_(std::move(t_probe)) {
  // The probe in force has been saved in previous_ by now, so scopes can nest.
  t_probe = std::move(probe);
}

// Scopes must end on the thread that opened them and in reverse order, or the wrong probe is
// restored.
ChartComparator::ScopedFaultProbe::~ScopedFaultProbe() { t_probe = std::move(previous_); }

}  // namespace Ruvex::Core::Comparison
