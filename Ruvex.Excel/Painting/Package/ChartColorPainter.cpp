/*
 * Edits a classic chart's XML tree in place in two passes: neutral colours first, then marks for
 * what the comparison found. Paint checks for the root and chart elements and hands them to a
 * ChartRecolouring, whose Run does both passes. The order matters because marks and neutral fills
 * go through the same ReplaceFill, where the later call wins. Run looks up the legend, plot area
 * and series once, and the marking steps work from those pointers. Inserts name the siblings they
 * must follow, as the chart schema fixes the order of children.
 */
#include "Ruvex.Excel/Painting/Package/ChartColorPainter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/ChartPartReader.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Painting/Package/DrawingMlEdit.h"
#include "Ruvex.Excel/Painting/Planning/PaintTones.h"

namespace Ruvex::Excel {

namespace Ns = DrawingNamespaces;
namespace Edit = DrawingMlEdit;
using Core::Comparison::ChartDiffKind;
using Core::Comparison::ChartItemKind;
using Formats::XmlElement;

namespace {

constexpr std::string_view kChartTextBlack = "000000";
constexpr std::string_view kChartTitleRed = "FF0000";
constexpr std::string_view kChartSeriesGray = "808080";
constexpr std::string_view kChartPieOutline = "FFFFFF";
// DrawingML counts alpha in thousandths of a percent, so 30000 makes the chart area's mark 30%
// opaque.
constexpr std::string_view kChartAreaAlpha = "30000";

bool InChartNameList(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsChartGeometryOrXfrm(const XmlElement& e) {
  return e.NamespaceUri == Ns::A && InChartNameList(e.LocalName, {"xfrm", "custGeom", "prstGeom"});
}

bool IsPieLikeGroup(const XmlElement& group) {
  return InChartNameList(group.LocalName, {"pieChart", "pie3DChart", "doughnutChart", "ofPieChart"});
}

// Series of these groups are drawn as strokes, so PaintSeries leaves their fill alone and
// recolours the line.
bool IsLineLikeGroup(const XmlElement& group) {
  return InChartNameList(group.LocalName, {"lineChart", "line3DChart", "scatterChart", "radarChart", "stockChart"});
}

const std::string* ChartValOf(XmlElement& parent, std::string_view local) {
  XmlElement* e = Edit::Child(parent, Ns::C, local);
  return e ? e->Attr("val") : nullptr;
}

// A colour in LabelArgb wins. Without one, a label of one side only gets Redundant and other kinds
// get DiffCell.
std::string ChartLabelColor(const ChartPaint& paint, const LabelKey& key, ChartItemKind kind,
                            const PaintColors& colors) {
  std::optional<std::string> own;
  if (paint.LabelArgb) {
    auto it = (*paint.LabelArgb)->find(key);
    if (it != (*paint.LabelArgb)->end()) own = it->second;
  }
  const bool oneSide = kind == ChartItemKind::DataLabelOnlyA || kind == ChartItemKind::DataLabelOnlyB;
  return ChartColorPainter::MarkRgb(own, oneSide ? colors.Redundant : colors.DiffCell);
}

std::unique_ptr<XmlElement> DefaultChartTextProperties() {
  auto txPr = Edit::New(Ns::C, "txPr");
  ChartColorPainter::FillDefaultTextProperties(*txPr);
  return txPr;
}

void MarkChartFillAndLine(XmlElement& shapeProperties, std::string_view rgb) {
  ChartColorPainter::ReplaceFill(shapeProperties, ChartColorPainter::Solid(rgb));
  ChartColorPainter::SetLine(shapeProperties, rgb);
}

// Keeps references and raw pointers into the tree, so the document, paint and colours must outlive
// it. Inserting siblings does not move an element, since nodes hold elements through pointers.
class ChartRecolouring {
 public:
  ChartRecolouring(XmlElement& root, XmlElement& chart, const ChartPaint* paint, const PaintColors& colors)
      : root_(root), chart_(chart), paint_(paint), colors_(colors) {}

  void Run() {
    // Black goes on the whole part first; the red title text below would be overwritten if it came
    // earlier.
    ChartColorPainter::SetTextColor(root_, kChartTextBlack);
    if (paint_ && paint_->RedTitleText) RedTitleText();
    // Descendants reaches axis titles as well as the chart's own, so MarkTitle later finds their
    // spPr already present.
    for (XmlElement* title : Edit::Descendants(chart_, Ns::C, "title"))
      ChartColorPainter::SetNoFill(ChartColorPainter::EnsureChild(*title, Ns::C, "spPr", {"tx", "layout", "overlay"}));
    legend_ = Edit::Child(chart_, Ns::C, "legend");
    if (legend_) {
      ChartColorPainter::SetNoFill(
          ChartColorPainter::EnsureChild(*legend_, Ns::C, "spPr", {"legendPos", "legendEntry", "layout", "overlay"}));
    }
    plotArea_ = Edit::Child(chart_, Ns::C, "plotArea");
    // A varying number of chart groups and axes comes before spPr, so it is placed by what follows
    // it, extLst, and not by a list of predecessors.
    if (plotArea_)
      ChartColorPainter::SetNoFill(ChartColorPainter::EnsureChildBefore(*plotArea_, Ns::C, "spPr", "extLst"));
    // The chart area is the root's own spPr, which follows chart. AlternateContent is from another
    // namespace, and EnsureChild matches it because it compares local names alone.
    XmlElement& area = ChartColorPainter::EnsureChild(root_, Ns::C, "spPr",
                                                      {"date1904", "lang", "roundedCorners", "AlternateContent",
                                                       "style", "clrMapOvr", "pivotSource", "protection", "chart"});
    if (paint_) {
      const std::string& byKind = paint_->Kind == ChartDiffKind::Changed ? colors_.DiffCell : colors_.Redundant;
      ChartColorPainter::ReplaceFill(
          area, ChartColorPainter::Solid(ChartColorPainter::MarkRgb(paint_->AreaArgb, byKind), kChartAreaAlpha));
    } else {
      ChartColorPainter::SetNoFill(area);
    }
    // Without a plot area series_ stays empty, so the loop below and the range checks in the
    // marking steps skip everything. That is why KeyOf can rely on plotArea_.
    if (plotArea_) series_ = ChartPartReader::SeriesInOrder(plotArea_);
    for (std::size_t i = 0; i < series_.size(); ++i) PaintSeries(*series_[i], ColorOfSeries(static_cast<int>(i)));
    // The marking steps dereference paint_ without a test, so this return must stay ahead of them.
    if (!paint_) return;
    MarkTitles();
    MarkLabels();
    if (legend_) MarkLegendEntries();
  }

 private:
  // Positions count from 0 in the order of series_ and are the keys of Series, which must be set
  // whenever there is a paint. A series missing from the map stays gray.
  std::string ColorOfSeries(int position) const {
    if (paint_) {
      auto it = paint_->Series->find(position);
      if (it != paint_->Series->end()) return ChartColorPainter::SeriesRgb(*paint_, position, it->second, colors_);
    }
    return std::string(kChartSeriesGray);
  }

  void RedTitleText() {
    for (XmlElement* title : Edit::Descendants(chart_, Ns::C, "title")) {
      // SetTextColor recolours run properties but creates none, so a title without them would miss
      // the red. Such a title gets a fresh txPr whose empty paragraph carries the colour.
      const bool hasRunProperties = !Edit::Descendants(*title, Ns::A, "defRPr").empty() ||
                                    !Edit::Descendants(*title, Ns::A, "rPr").empty() ||
                                    !Edit::Descendants(*title, Ns::A, "endParaRPr").empty();
      if (!hasRunProperties) {
        XmlElement& txPr = ChartColorPainter::EnsureChild(*title, Ns::C, "txPr", {"tx", "layout", "overlay", "spPr"});
        // FillDefaultTextProperties appends, so old content has to go first or the txPr could end
        // up with two bodyPr elements.
        Edit::RemoveAllNodes(txPr);
        ChartColorPainter::FillDefaultTextProperties(txPr);
      }
      ChartColorPainter::SetTextColor(*title, kChartTitleRed);
    }
  }

  void PaintSeries(XmlElement& series, const std::string& rgb) {
    XmlElement* group = series.Parent;
    const bool pieLike = group && IsPieLikeGroup(*group);
    const bool lineLike = group && IsLineLikeGroup(*group);
    if (pieLike) {
      // With varyColors on, slices without a colour of their own each get a different one. The
      // element belongs to the group, so setting 0 again for a sibling series changes nothing.
      if (XmlElement* vary = Edit::Child(*group, Ns::C, "varyColors")) Edit::SetAttr(*vary, "val", "0");
    }
    auto paintShape = [&](XmlElement& shapeProperties) {
      if (!lineLike) ChartColorPainter::ReplaceFill(shapeProperties, ChartColorPainter::Solid(rgb));
      // White borders keep neighbouring slices apart when they share one colour.
      ChartColorPainter::SetLine(shapeProperties, pieLike ? kChartPieOutline : std::string_view(rgb));
    };
    paintShape(ChartColorPainter::EnsureChild(series, Ns::C, "spPr", {"idx", "order", "tx"}));
    // A point's own format overrides the series format, so such points would keep their old
    // colours if only the series were painted.
    for (XmlElement* point : Edit::Children(series, Ns::C, "dPt")) {
      paintShape(ChartColorPainter::EnsureChild(*point, Ns::C, "spPr",
                                                {"idx", "invertIfNegative", "marker", "bubble3D", "explosion"}));
      XmlElement* marker = Edit::Child(*point, Ns::C, "marker");
      if (XmlElement* markerShape = marker ? Edit::Child(*marker, Ns::C, "spPr") : nullptr)
        MarkChartFillAndLine(*markerShape, rgb);
    }
    XmlElement* marker = Edit::Child(series, Ns::C, "marker");
    // A marker with its own shape properties is recoloured as it is. Otherwise markers may still
    // appear in an automatic colour, which is replaced by adding shape properties.
    if (XmlElement* markerShape = marker ? Edit::Child(*marker, Ns::C, "spPr") : nullptr) {
      MarkChartFillAndLine(*markerShape, rgb);
    } else if (ShowsAutoMarkers(series, group)) {
      XmlElement& newMarker = ChartColorPainter::EnsureChild(series, Ns::C, "marker", {"idx", "order", "tx", "spPr"});
      MarkChartFillAndLine(ChartColorPainter::EnsureChild(newMarker, Ns::C, "spPr", {"symbol", "size"}), rgb);
    }
    for (XmlElement* trendline : Edit::Children(series, Ns::C, "trendline"))
      ChartColorPainter::SetLine(ChartColorPainter::EnsureChild(*trendline, Ns::C, "spPr", {"name"}), rgb);
  }

  // True when the series would draw markers without having colours for them. The group decides: a
  // flag for line charts, a style for scatter and radar charts. Other groups, or a missing flag or
  // style, give false.
  static bool ShowsAutoMarkers(XmlElement& series, XmlElement* group) {
    if (XmlElement* marker = Edit::Child(series, Ns::C, "marker")) {
      const std::string* symbol = ChartValOf(*marker, "symbol");
      if ((symbol && *symbol == "none") || Edit::Child(*marker, Ns::C, "spPr")) return false;
    }
    if (!group || group->NamespaceUri != Ns::C) return false;
    if (group->LocalName == "lineChart") {
      // This marker is the line chart group's on/off flag, not the series' marker element; XML
      // booleans may be written 1 or true.
      const std::string* v = ChartValOf(*group, "marker");
      return v && (*v == "1" || *v == "true");
    }
    if (group->LocalName == "scatterChart") {
      const std::string* v = ChartValOf(*group, "scatterStyle");
      return v && (*v == "lineMarker" || *v == "marker");
    }
    if (group->LocalName == "radarChart") {
      const std::string* v = ChartValOf(*group, "radarStyle");
      return v && *v == "marker";
    }
    return false;
  }

  void MarkTitle(XmlElement& title, const std::optional<std::string>& own) {
    XmlElement& shape = ChartColorPainter::EnsureChild(title, Ns::C, "spPr", {"tx", "layout", "overlay"});
    ChartColorPainter::ReplaceFill(shape, ChartColorPainter::Solid(ChartColorPainter::MarkRgb(own, colors_.DiffCell)));
  }

  void MarkTitles() {
    if (paint_->TitleChanged) {
      if (XmlElement* title = Edit::Child(chart_, Ns::C, "title")) MarkTitle(*title, paint_->TitleArgb);
    }
    // AxisTitlesChanged is one flag for the whole chart, so it marks the axis titles together, in
    // one colour, and not only the one that differs.
    if (paint_->AxisTitlesChanged && plotArea_) {
      for (XmlElement* axis : ChartPartReader::AxisElements(plotArea_)) {
        if (XmlElement* title = Edit::Child(*axis, Ns::C, "title")) MarkTitle(*title, paint_->AxisTitlesArgb);
      }
    }
  }

  void MarkLabels() {
    if (!paint_->Labels) return;
    for (const auto& [key, kind] : **paint_->Labels) {
      const auto [s, p] = key;
      // A key outside this chart's series, say 3 when there are three, is skipped and not used as
      // an index.
      if (s < 0 || static_cast<std::size_t>(s) >= series_.size()) continue;
      XmlElement* labels = Edit::Child(*series_[static_cast<std::size_t>(s)], Ns::C, "dLbls");
      if (!labels) continue;
      XmlElement* label = nullptr;
      for (XmlElement* candidate : Edit::Children(*labels, Ns::C, "dLbl")) {
        if (Edit::OptionalIntVal(Edit::Child(*candidate, Ns::C, "idx")) == p) {
          label = candidate;
          break;
        }
      }
      // A label is marked only where the point has its own dLbl; a deleted one stays hidden and
      // unpainted.
      if (!label || Edit::Child(*label, Ns::C, "delete")) continue;
      XmlElement& shape = ChartColorPainter::EnsureChild(*label, Ns::C, "spPr", {"idx", "layout", "tx", "numFmt"});
      ChartColorPainter::ReplaceFill(shape, ChartColorPainter::Solid(ChartLabelColor(*paint_, key, kind, colors_)));
      CopyLabelTextFormat(*label, *labels, shape);
    }
  }

  // A label that now has a fill of its own would otherwise lose the text
  // format its series' labels share.
  static void CopyLabelTextFormat(XmlElement& label, XmlElement& labels, XmlElement& shape) {
    XmlElement* shared = Edit::Child(labels, Ns::C, "txPr");
    if (!shared) return;
    // txPr has to stand right after spPr, hence the index of shape plus one. The copy is already
    // black, since Run recolours text before marking.
    if (!Edit::Child(label, Ns::C, "txPr"))
      Edit::InsertAt(label, Edit::IndexOf(label, shape) + 1, XmlDom::Copy(*shared));
    XmlElement* tx = Edit::Child(label, Ns::C, "tx");
    XmlElement* rich = tx ? Edit::Child(*tx, Ns::C, "rich") : nullptr;
    if (!rich) return;
    XmlElement* body = Edit::Child(*rich, Ns::A, "bodyPr");
    XmlElement* sharedBody = Edit::Child(*shared, Ns::A, "bodyPr");
    // An empty bodyPr holds no settings of the label's own, so the shared one may replace it; one
    // with attributes or children is kept.
    if (body && body->Attributes.empty() && body->Nodes.empty() && sharedBody) {
      // The position is taken before the removal, after which body must not be used; the copy then
      // goes into the same slot.
      const std::size_t at = Edit::IndexOf(*rich, *body);
      Edit::Remove(*rich, [body](const XmlElement& e) { return &e == body; });
      Edit::InsertAt(*rich, at, XmlDom::Copy(*sharedBody));
    }
    // Only the first shared defRPr is copied, and only into paragraphs without one, so a
    // paragraph's own format wins.
    std::vector<XmlElement*> defaults = Edit::Descendants(*shared, Ns::A, "defRPr");
    if (defaults.empty()) return;
    for (XmlElement* paragraph : Edit::Children(*rich, Ns::A, "p")) {
      XmlElement* pPr = Edit::Child(*paragraph, Ns::A, "pPr");
      if (!pPr) pPr = &Edit::InsertAt(*paragraph, 0, Edit::New(Ns::A, "pPr"));
      if (!Edit::Child(*pPr, Ns::A, "defRPr")) Edit::Append(*pPr, XmlDom::Copy(*defaults.front()));
    }
  }

  // (position of the series' chart group in the plot area, its order) as the legend sorts series.
  std::pair<std::size_t, int> KeyOf(XmlElement& series) const {
    std::size_t groupPosition = 0;
    if (series.Parent) {
      std::size_t k = 0;
      // Nodes without an element, such as text, are not counted. With layout, barChart and
      // lineChart in that order, a line series gets position 2.
      for (auto& n : plotArea_->Nodes) {
        if (!n.Element) continue;
        if (n.Element.get() == series.Parent) {
          groupPosition = k;
          break;
        }
        ++k;
      }
    }
    // A series without an order sorts after the ordered ones of its group.
    return {groupPosition, Edit::OptionalIntVal(Edit::Child(series, Ns::C, "order")).value_or(INT_MAX)};
  }

  // The index is the number of series whose key is smaller. With keys (1,2), (1,0) and (2,1), the
  // series get 1, 0 and 2. Series with equal keys share an index.
  int LegendIndexOf(std::size_t i) const {
    const auto key = KeyOf(*series_[i]);
    int index = 0;
    for (XmlElement* other : series_)
      if (KeyOf(*other) < key) ++index;
    return index;
  }

  // The map is keyed by series position, but legend entries go by legend index, and the two can
  // differ, so LegendIndexOf translates. SeriesRgb gives the entry's text the colour its series
  // got.
  void MarkLegendEntries() {
    for (const auto& [position, kind] : *paint_->Series) {
      if (position < 0 || static_cast<std::size_t>(position) >= series_.size()) continue;
      PaintLegendEntry(LegendIndexOf(static_cast<std::size_t>(position)),
                       ChartColorPainter::SeriesRgb(*paint_, position, kind, colors_));
    }
  }

  void PaintLegendEntry(int index, const std::string& rgb) {
    XmlElement* entry = nullptr;
    for (XmlElement* candidate : Edit::Children(*legend_, Ns::C, "legendEntry")) {
      if (Edit::OptionalIntVal(Edit::Child(*candidate, Ns::C, "idx")) == index) {
        entry = candidate;
        break;
      }
    }
    // A legend lists entries only where they differ from its shared format, so a missing one is
    // normal and is created here with just its idx.
    if (!entry) {
      auto fresh = Edit::New(Ns::C, "legendEntry");
      auto idx = Edit::New(Ns::C, "idx");
      Edit::SetAttr(*idx, "val", std::to_string(index));
      Edit::Append(*fresh, std::move(idx));
      const bool hasEntries = Edit::Child(*legend_, Ns::C, "legendEntry") != nullptr;
      const std::string_view after = hasEntries ? "legendEntry" : "legendPos";
      entry = &Edit::InsertAfterLast(*legend_, std::move(fresh),
                                     [after](const XmlElement& e) { return Edit::Is(e, Ns::C, after); });
    } else if (Edit::Child(*entry, Ns::C, "delete")) {
      // A deleted entry is not shown in the legend, so it is left as it is.
      return;
    }
    // The entry's own text format is dropped for a copy of the legend's, so font and size come
    // from the legend and only the colour is set per entry.
    Edit::Remove(*entry, [](const XmlElement& e) { return Edit::Is(e, Ns::C, "txPr"); });
    XmlElement* shared = Edit::Child(*legend_, Ns::C, "txPr");
    std::unique_ptr<XmlElement> text = shared ? XmlDom::Copy(*shared) : DefaultChartTextProperties();
    ChartColorPainter::SetTextColor(*text, rgb);
    Edit::InsertAfterLast(*entry, std::move(text), [](const XmlElement& e) { return Edit::Is(e, Ns::C, "idx"); });
  }

  XmlElement& root_;
  XmlElement& chart_;
  const ChartPaint* paint_;
  const PaintColors& colors_;
  XmlElement* legend_ = nullptr;
  XmlElement* plotArea_ = nullptr;
  std::vector<XmlElement*> series_;
};

}  // namespace

void ChartColorPainter::Paint(XmlDocument& chartDoc, const ChartPaint* paint, const PaintColors& colors) {
  // Both checks run before the first edit, so a document that fails them is unchanged. A malformed
  // idx or order is met later, with the tree already partly recoloured.
  if (!chartDoc.Root) throw Formats::InvalidDataException("chartSpace がありません。");
  XmlElement* chart = Edit::Child(*chartDoc.Root, Ns::C, "chart");
  if (!chart) throw Formats::InvalidDataException("c:chart がありません。");
  ChartRecolouring(*chartDoc.Root, *chart, paint, colors).Run();
}

// The targets are gathered before the edits, so the search never walks a tree that is changing.
// The fill goes after ln when there is one, because DrawingML expects a run's outline ahead of its
// fill.
void ChartColorPainter::SetTextColor(XmlElement& element, std::string_view rgb) {
  std::vector<XmlElement*> targets;
  auto isRunProperties = [](const XmlElement& e) {
    return e.NamespaceUri == Ns::A && InChartNameList(e.LocalName, {"defRPr", "rPr", "endParaRPr"});
  };
  if (isRunProperties(element)) targets.push_back(&element);
  for (std::string_view name : {"defRPr", "rPr", "endParaRPr"})
    for (XmlElement* e : Edit::Descendants(element, Ns::A, name)) targets.push_back(e);
  for (XmlElement* properties : targets) {
    Edit::Remove(*properties, [](const XmlElement& e) { return Edit::IsFill(e); });
    Edit::InsertAfterLast(*properties, Solid(rgb), [](const XmlElement& e) { return Edit::Is(e, Ns::A, "ln"); });
  }
}

// An explicit noFill is needed: with the fill merely removed, the application would fall back to
// its automatic one.
void ChartColorPainter::SetNoFill(XmlElement& shapeProperties) {
  ReplaceFill(shapeProperties, Edit::New(Ns::A, "noFill"));
}

// Takes ownership of fill. Removing old fills first leaves a single one, and the new one goes
// behind the geometry, where it stays ahead of ln.
void ChartColorPainter::ReplaceFill(XmlElement& shapeProperties, std::unique_ptr<XmlElement> fill) {
  Edit::Remove(shapeProperties, [](const XmlElement& e) { return Edit::IsFill(e); });
  Edit::InsertAfterLast(shapeProperties, std::move(fill), IsChartGeometryOrXfrm);
}

void ChartColorPainter::SetLine(XmlElement& shapeProperties, std::string_view rgb) {
  XmlElement* line = Edit::Child(shapeProperties, Ns::A, "ln");
  if (!line) {
    // A new ln goes after the fill when there is one, else after the geometry, which is the order
    // the schema asks for.
    line = &Edit::InsertAfterLast(shapeProperties, Edit::New(Ns::A, "ln"),
                                  [](const XmlElement& e) { return Edit::IsFill(e) || IsChartGeometryOrXfrm(e); });
  }
  // A line takes one fill, so the old one is removed. The new one goes to index 0, since dash and
  // ends are later children and the width is an attribute.
  Edit::Remove(*line, [](const XmlElement& e) {
    return e.NamespaceUri == Ns::A && InChartNameList(e.LocalName, {"noFill", "solidFill", "gradFill", "pattFill"});
  });
  Edit::InsertAt(*line, 0, Solid(rgb));
}

std::unique_ptr<XmlElement> ChartColorPainter::Solid(std::string_view rgb, std::optional<std::string_view> alpha) {
  return Edit::SolidFill(rgb, alpha);
}

XmlElement& ChartColorPainter::EnsureChild(XmlElement& parent, std::string_view ns, std::string_view local,
                                           std::initializer_list<std::string_view> follow) {
  if (XmlElement* existing = Edit::Child(parent, ns, local)) return *existing;
  return Edit::InsertAfterLast(parent, Edit::New(ns, local),
                               [&follow](const XmlElement& e) { return InChartNameList(e.LocalName, follow); });
}

XmlElement& ChartColorPainter::EnsureChildBefore(XmlElement& parent, std::string_view ns, std::string_view local,
                                                 std::string_view precede) {
  if (XmlElement* existing = Edit::Child(parent, ns, local)) return *existing;
  for (std::size_t i = 0; i < parent.Nodes.size(); ++i) {
    if (parent.Nodes[i].Element && parent.Nodes[i].Element->LocalName == precede)
      return Edit::InsertAt(parent, i, Edit::New(ns, local));
  }
  return Edit::Append(parent, Edit::New(ns, local));
}

// Appends without looking at what is there, so textProperties should be empty.
void ChartColorPainter::FillDefaultTextProperties(XmlElement& textProperties) {
  Edit::Append(textProperties, Edit::New(Ns::A, "bodyPr"));
  Edit::Append(textProperties, Edit::New(Ns::A, "lstStyle"));
  XmlElement& paragraph = Edit::Append(textProperties, Edit::New(Ns::A, "p"));
  XmlElement& pPr = Edit::Append(paragraph, Edit::New(Ns::A, "pPr"));
  // defRPr and endParaRPr are what SetTextColor looks for; without them the colour would have
  // nowhere to go.
  Edit::Append(pPr, Edit::New(Ns::A, "defRPr"));
  XmlElement& end = Edit::Append(paragraph, Edit::New(Ns::A, "endParaRPr"));
  Edit::SetAttr(end, "lang", "ja-JP");
}

std::string ChartColorPainter::MarkRgb(const std::optional<std::string>& overrideArgb, std::string_view fallbackArgb) {
  return PaintTones::Rgb(overrideArgb ? std::string_view(*overrideArgb) : fallbackArgb);
}

// Series shapes, legend entries and the chartex painter take their colour from here, which keeps
// them consistent.
std::string ChartColorPainter::SeriesRgb(const ChartPaint& paint, int position, ChartItemKind kind,
                                         const PaintColors& colors) {
  std::optional<std::string> own;
  if (paint.SeriesArgb) {
    auto it = (*paint.SeriesArgb)->find(position);
    if (it != (*paint.SeriesArgb)->end()) own = it->second;
  }
  const bool oneSide = kind == ChartItemKind::SeriesOnlyA || kind == ChartItemKind::SeriesOnlyB;
  return MarkRgb(own, oneSide ? colors.Redundant : colors.ChangedChartSeries);
}

}  // namespace Ruvex::Excel
