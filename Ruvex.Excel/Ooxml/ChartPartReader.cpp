/*
 * Reads the charts of a worksheet by following relationships from the sheet to its drawing part,
 * from there to each chart frame and on to its chart part. Each part is parsed as a classic or
 * chartex chart, and its formulas are then put into display form. The finders for frames, series
 * and axes exist for const and mutable trees; both overloads share one template, so they give the
 * same elements in the same order. External book paths, tables and chartex names are costly to
 * gather, so they are read on first need and shared by all frames of a call.
 */
#include "Ruvex.Excel/Ooxml/ChartPartReader.h"

#include <algorithm>
#include <climits>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Formula/FormulaPrefixes.h"
#include "Ruvex.Excel/Formula/StructuredReferences.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/DrawingObjectWalker.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Ooxml/PackageTables.h"
#include "Ruvex.Excel/Ooxml/WorkbookPart.h"

namespace Ruvex::Excel {

using Core::Model::ChartSeries;
using Core::Model::SheetChart;
using Formats::XmlElement;
namespace Ns = DrawingNamespaces;

namespace {

// The integer in xdr:from/xdr:<which> of a frame's anchor; 0 when absent.
int AnchorIndex(const XmlElement& anchor, std::string_view which) {
  const XmlElement* from = FirstChildElement(anchor, Ns::Xdr, "from");
  const XmlElement* cell = from ? FirstChildElement(*from, Ns::Xdr, which) : nullptr;
  if (!cell) return 0;
  const std::string text = cell->Text();
  const auto value = Core::Common::ParseInt32(text);
  // Only a missing element counts as 0; a text that is no integer throws and ends the read.
  if (!value) throw Core::Common::FormatException("Chart anchor " + std::string(which) + " is not an integer: " + text);
  return *value;
}

// None when a step on the way to the name is missing; an empty name attribute stays an empty
// string.
std::optional<std::string> FrameName(const XmlElement& frame) {
  const XmlElement* nv = FirstChildElement(frame, Ns::Xdr, "nvGraphicFramePr");
  const XmlElement* props = nv ? FirstChildElement(*nv, Ns::Xdr, "cNvPr") : nullptr;
  const std::string* name = props ? props->Attr("name") : nullptr;
  return name ? std::optional<std::string>(*name) : std::nullopt;
}

// Gives one entry per chart frame, in the order of the walk. The entries point into root, which
// must outlive them.
template <class Element>
std::vector<ChartFrame<Element>> FramesOf(const Formats::ZipArchive& archive, const std::string& drawingPart,
                                          Element& root) {
  const Relationships& rels = OoxmlParts::ReadRelationships(archive, drawingPart);
  std::vector<ChartFrame<Element>> out;
  for (const auto& [anchor, frame] : DrawingObjectWalker::EnumerateCharts(&root)) {
    std::optional<std::string> part;
    // A frame without a relationship id, or whose id is unknown, still gets its entry, just
    // without a part. The numbering of the other frames therefore does not depend on it.
    if (const auto id = DrawingObjectWalker::ChartRelIdOf(*frame)) {
      if (const Relationship* rel = rels.Find(*id))
        part = OoxmlParts::StoredName(archive, OoxmlParts::ResolvePartPath(drawingPart, rel->Target));
    }
    // The size before the push is the frame's index: 0, 1, 2 and so on.
    out.push_back({static_cast<int>(out.size()), anchor, frame, std::move(part)});
  }
  return out;
}

// Series lie two levels down, in the chart type groups of the plot area. The group's own name is
// not checked, so all chart types of a combined chart contribute, and the series are then ordered
// across groups by c:idx.
template <class Element>
std::vector<Element*> SeriesOf(Element* plotArea) {
  std::vector<Element*> series;
  if (!plotArea) return series;
  ForEachChildElement(*plotArea, [&](Element* group) {
    ForEachChildElement(*group, [&](Element* ser) {
      if (ser->LocalName == "ser" && ser->NamespaceUri == Ns::C) series.push_back(ser);
    });
  });
  auto indexOf = [](const XmlElement* ser) {
    const XmlElement* idx = FirstChildElement(*ser, Ns::C, "idx");
    const std::string* val = idx ? idx->Attr("val") : nullptr;
    // A series without an index sorts last: indexes 2, none, 0 come out as 0, 2, none. Several
    // without one stay in document order, as the sort is stable.
    if (!val) return std::int64_t{INT_MAX};
    const auto parsed = Core::Common::ParseInt32(*val);
    if (!parsed) throw Core::Common::FormatException("Series index is not an integer: " + *val);
    return std::int64_t{*parsed};
  };
  std::vector<std::pair<std::int64_t, Element*>> keyed;
  // Each index is parsed once, ahead of the sort, so a malformed one throws before any reordering.
  for (Element* s : series) keyed.emplace_back(indexOf(s), s);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) series[i] = keyed[i].second;
  return series;
}

// Picks the four axis kinds by local name alone and keeps document order, which is also the order
// of the axis titles.
template <class Element>
std::vector<Element*> AxesOf(Element* plotArea) {
  std::vector<Element*> axes;
  if (!plotArea) return axes;
  ForEachChildElement(*plotArea, [&](Element* e) {
    if (e->LocalName == "catAx" || e->LocalName == "valAx" || e->LocalName == "dateAx" || e->LocalName == "serAx")
      axes.push_back(e);
  });
  return axes;
}

// Takes cx:series only from within a cx:plotAreaRegion and leaves them in document order.
template <class Element>
std::vector<Element*> ChartExSeriesOf(Element* plotArea) {
  std::vector<Element*> series;
  if (!plotArea) return series;
  ForEachChildElement(*plotArea, [&](Element* region) {
    if (region->LocalName != "plotAreaRegion" || region->NamespaceUri != Ns::Cx) return;
    ForEachChildElement(*region, [&](Element* s) {
      if (s->LocalName == "series" && s->NamespaceUri == Ns::Cx) series.push_back(s);
    });
  });
  return series;
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && Core::Text::EqualsOrdinalIgnoreCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace

// The table is built by the first call; concurrent callers wait for it and later ones get the same
// table. If building throws, the next call tries again. The reference lasts as long as this
// object.
const ChartExNameTable& LazyChartExNames::Get() {
  std::call_once(once_, [this] { table_ = ChartPartReader::ChartExNames(archive_); });
  return table_;
}

// A sheet without a drawing gives an empty list. A frame whose chart can't be loaded is not
// skipped: it fails the whole call.
std::vector<SheetChart> ChartPartReader::Read(const Formats::ZipArchive& archive, const std::string& sheetPart,
                                              const UserShapesReader& userShapes,
                                              const ChartExNameProvider& chartExNames) {
  std::vector<SheetChart> charts;
  const std::optional<std::string> drawing = OoxmlParts::FindPartByRelType(archive, sheetPart, "drawing");
  if (!drawing) return charts;
  const std::unique_ptr<XmlElement> root = StrictNamespaces::LoadXml(archive, *drawing);
  if (!root) return charts;

  // Read on first need, at most once per call.
  std::optional<ExternalBookRefExpander::BookPaths> bookPaths;
  std::optional<std::vector<TableRange>> tables;
  std::optional<ChartExNameTable> ownNames;
  // Null until the first chartex frame, then either the provider's table or ownNames. A provider's
  // table must stay alive until this call returns.
  const ChartExNameTable* names = nullptr;
  // The reference handed out points into bookPaths, which is filled once and not replaced
  // afterwards, so it holds for the rest of the call.
  const BookPathsProvider paths = [&]() -> const ExternalBookRefExpander::BookPaths& {
    if (!bookPaths) bookPaths = WorkbookPart::ReadExternalBookPaths(archive);
    return *bookPaths;
  };
  const TablesProvider tableRanges = [&]() -> const std::vector<TableRange>& {
    if (!tables) tables = PackageTables::ReadTables(archive);
    return *tables;
  };

  // The const reference selects the const overload of ChartFrames; *root itself would select the
  // mutable one.
  const XmlElement& drawingRoot = *root;
  for (const ChartFrame<const XmlElement>& frame : ChartFrames(archive, *drawing, drawingRoot)) {
    const int row = AnchorIndex(*frame.Anchor, "row");
    const int column = AnchorIndex(*frame.Anchor, "col");
    std::unique_ptr<XmlElement> chart =
        frame.ChartPart ? StrictNamespaces::LoadXml(archive, *frame.ChartPart) : nullptr;
    // Catches both a frame without a part and a part that gives no tree. The code below relies on
    // it when it dereferences frame.ChartPart.
    if (!chart) throw CorruptPackageException::ChartPartMissing();

    std::vector<Core::Model::SheetObject> shapes;
    if (userShapes) {
      // User shapes are related to the chart part, not to the drawing that holds the frame.
      if (auto part = OoxmlParts::FindPartByRelType(archive, *frame.ChartPart, "chartUserShapes"))
        shapes = userShapes(*part);
    }
    // The frame decides which parser runs, not the root element of the chart part.
    if (DrawingObjectWalker::IsChartEx(*frame.Frame)) {
      if (!names) {
        // The provider is asked first, so a caller reading several sheets can share one table.
        // Without a provider, or if it returns null, the names are read from this archive.
        names = chartExNames ? chartExNames() : nullptr;
        if (!names) names = &ownNames.emplace(ChartExNames(archive));
      }
      charts.push_back(ToDisplayForm(
          ParseChartEx(*chart, row, column, FrameName(*frame.Frame), std::move(shapes), *names), paths, tableRanges));
    } else {
      charts.push_back(ToDisplayForm(ParseChartSpace(*chart, row, column, FrameName(*frame.Frame), std::move(shapes)),
                                     paths, tableRanges));
    }
  }
  return charts;
}

std::vector<ChartFrame<const XmlElement>> ChartPartReader::ChartFrames(const Formats::ZipArchive& archive,
                                                                       const std::string& drawingPart,
                                                                       const XmlElement& root) {
  return FramesOf(archive, drawingPart, root);
}

std::vector<ChartFrame<XmlElement>> ChartPartReader::ChartFrames(const Formats::ZipArchive& archive,
                                                                 const std::string& drawingPart, XmlElement& root) {
  return FramesOf(archive, drawingPart, root);
}

std::vector<const XmlElement*> ChartPartReader::SeriesInOrder(const XmlElement* plotArea) { return SeriesOf(plotArea); }
std::vector<XmlElement*> ChartPartReader::SeriesInOrder(XmlElement* plotArea) { return SeriesOf(plotArea); }
std::vector<const XmlElement*> ChartPartReader::AxisElements(const XmlElement* plotArea) { return AxesOf(plotArea); }
std::vector<XmlElement*> ChartPartReader::AxisElements(XmlElement* plotArea) { return AxesOf(plotArea); }
std::vector<const XmlElement*> ChartPartReader::ChartExSeries(const XmlElement* plotArea) {
  return ChartExSeriesOf(plotArea);
}
std::vector<XmlElement*> ChartPartReader::ChartExSeries(XmlElement* plotArea) { return ChartExSeriesOf(plotArea); }

// Maps the "_xlchart." names, which chartex formulas use in place of cell references, to what they
// stand for. A formula " Sheet1!$A$2:$A$5 " is stored as "=Sheet1!$A$2:$A$5", so ChartExReader can
// return the entry as it is. Names with a blank formula are left out.
ChartExNameTable ChartPartReader::ChartExNames(const Formats::ZipArchive& archive) {
  ChartExNameTable table;
  for (const auto& [name, formula] : WorkbookPart::ReadRawDefinedNames(archive)) {
    if (!StartsWithIgnoringCase(name, "_xlchart.")) continue;
    const std::string_view trimmed = Core::Text::Trim(formula);
    if (trimmed.empty()) continue;
    // When a name comes twice, the later formula replaces the earlier one.
    table[name] = "=" + std::string(trimmed);
  }
  return table;
}

// Rewrites the formulas of a chart from their stored form to the form shown to users. It works on
// copies and leaves the given chart untouched; the anchor, the name and the shapes are carried
// over as they are.
SheetChart ChartPartReader::ToDisplayForm(const SheetChart& chart, const BookPathsProvider& bookPaths,
                                          const TablesProvider& tables) {
  static const ExternalBookRefExpander::BookPaths kNoPaths;
  static const std::vector<TableRange> kNoTables;
  bool changed = false;
  auto display = [&](std::optional<std::string>& text) {
    // Only texts that begin with "=" are rewritten; ordinary titles and literal lists such as
    // "{1,2}" pass through.
    if (!text || text->empty() || (*text)[0] != '=') return;
    const std::string_view body = std::string_view(*text).substr(1);
    const bool needsBook = body.find('[') != std::string_view::npos;
    const std::string shown =
        "=" + StructuredReferences::ToDisplay(
                  FormulaPrefixes::Strip(ExternalBookRefExpander::Expand(body, needsBook ? bookPaths() : kNoPaths)),
                  needsBook ? tables() : kNoTables, "", -1, -1);
    if (shown != *text) {
      *text = shown;
      changed = true;
    }
  };
  std::optional<std::string> title = chart.Title();
  display(title);
  std::vector<std::string> axisTitles;
  for (const std::string& t : chart.AxisTitles()) {
    // display may change the text but does not clear it, so the value can be taken out again
    // without a check.
    std::optional<std::string> shown = t;
    display(shown);
    axisTitles.push_back(*shown);
  }
  std::vector<ChartSeries> series = chart.Series();
  for (ChartSeries& s : series) {
    display(s.Name);
    display(s.Values);
    display(s.Categories);
    display(s.LabelRange);
    for (auto& label : s.Labels) display(label.Content);
  }
  // With no formula changed, the given chart is returned as a copy and nothing is assembled anew.
  if (!changed) return chart;
  return SheetChart(chart.AnchorRow(), chart.AnchorColumn(), chart.Name(), std::move(title), std::move(axisTitles),
                    std::move(series), chart.Shapes());
}

}  // namespace Ruvex::Excel
