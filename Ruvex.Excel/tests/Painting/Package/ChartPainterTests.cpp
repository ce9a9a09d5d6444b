// Chart recolouring on hand-written chart parts: what neutralising leaves of
// each kind of chart group, where missing elements are inserted, how changed
// series, labels, titles and legend entries are marked, and the failures.

#include <gtest/gtest.h>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Painting/Package/ChartColorPainter.h"
#include "Ruvex.Excel/Painting/Package/ChartExColorPainter.h"
#include "Ruvex.Excel/tests/Painting/Package/DrawingMlTestSupport.h"

namespace Ruvex::Excel {
namespace {

using Core::Comparison::ChartDiffKind;
using Core::Comparison::ChartItemKind;
using Formats::XmlElement;
using namespace DrawingMlTesting;

// The root declares both prefixes, so the fragments in the tests can use `c:` and `a:` without
// declarations. It also opens `c:chart`, which the closing constant ends.
constexpr const char* kChartPartOpen =
    R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart>)";
constexpr const char* kChartPartClose = "</c:chart></c:chartSpace>";

// The fragment lands inside `c:chart`. Tests that need siblings of that element, such as the chart
// area's `c:spPr`, have to load their own text.
XmlDocument ChartOf(const std::string& inner) { return XmlDom::Load(kChartPartOpen + inner + kChartPartClose); }

// The keys of `series` are positions of series sorted by their idx, not the idx values themselves.
// With idx 5, 3, 1 and 0, key 3 means the series with idx 5. Flags and colour overrides not set
// here are left at their defaults.
ChartPaint ChartPaintOf(ChartDiffKind kind, std::map<int, ChartItemKind, std::less<>> series = {}) {
  ChartPaint paint;
  paint.Kind = kind;
  paint.Series = ReadOnlyMap<int, ChartItemKind>(std::move(series));
  return paint;
}

// The series brings a blue fill of its own, so a grey result proves that an existing colour was
// replaced and not merely a missing one filled in.
const std::string kChartSeriesXml =
    R"(<c:ser><c:idx val="0"/><c:order val="0"/><c:tx><c:v>S</c:v></c:tx>)"
    R"(<c:spPr><a:solidFill><a:srgbClr val="4472C4"/></a:solidFill></c:spPr><c:val/></c:ser>)";

// One chart holds a bar, a line and a pie group, since each is neutralised by its own rule. Some
// parts carry colours to be replaced, others lack `spPr` so that it has to be inserted.
TEST(ChartPainterTests, WithoutAPaintEveryChartIsOnlyNeutralised) {
  XmlDocument doc = ChartOf(
      R"(<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:rPr><a:solidFill><a:srgbClr val="FF00FF"/></a:solidFill></a:rPr><a:t>T</a:t></a:r></a:p></c:rich></c:tx></c:title>)"
      R"(<c:plotArea><c:layout/>)"
      R"(<c:barChart><c:barDir val="col"/>)" +
      kChartSeriesXml +
      R"(</c:barChart>)"
      R"(<c:lineChart><c:ser><c:idx val="1"/><c:order val="1"/><c:spPr><a:ln><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:ln></c:spPr></c:ser></c:lineChart>)"
      R"(<c:pieChart><c:varyColors val="1"/><c:ser><c:idx val="2"/><c:order val="2"/><c:dPt><c:idx val="0"/><c:bubble3D val="0"/></c:dPt></c:ser></c:pieChart>)"
      R"(<c:spPr><a:solidFill><a:srgbClr val="EEEEEE"/></a:solidFill></c:spPr><c:extLst/></c:plotArea>)"
      R"(<c:legend><c:legendPos val="r"/><c:overlay val="0"/></c:legend>)");
  // A null paint means that no difference is marked. The document is changed in place, so the
  // assertions read the same tree.
  ChartColorPainter::Paint(doc, nullptr, PaintColors::Default());
  const XmlElement& root = *doc.Root;
  const XmlElement& chart = *At(root, {"chart"});

  // Text turns black while the shape behind it loses its fill. The title had no `spPr`, so the
  // "none" below comes from an inserted element.
  EXPECT_EQ(FillOf(At(chart, {"title", "tx", "rich", "p", "r", "rPr"})), "000000");
  EXPECT_EQ(FillOf(At(chart, {"title", "spPr"})), "none");
  // The new `spPr` follows `overlay`, because the schema fixes the order of a legend's children
  // and Excel may reject a part that breaks it.
  EXPECT_EQ(ChildNames(At(chart, {"legend"})), (std::vector<std::string>{"legendPos", "overlay", "spPr"}));
  EXPECT_EQ(FillOf(At(chart, {"legend", "spPr"})), "none");
  EXPECT_EQ(FillOf(At(chart, {"plotArea", "spPr"})), "none");
  EXPECT_EQ(FillOf(At(root, {"spPr"})), "none");
  EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"chart", "spPr"}));

  const XmlElement& bar = *At(chart, {"plotArea", "barChart", "ser"});
  EXPECT_EQ(FillOf(bar.FirstChild("spPr")), "808080");
  EXPECT_EQ(LineOf(bar.FirstChild("spPr")), "808080");
  const XmlElement& line = *At(chart, {"plotArea", "lineChart", "ser"});
  // This series has only a line in its `spPr`, and no fill is added to it. The empty string stands
  // for that, unlike "none" for an explicit absence of fill.
  EXPECT_EQ(FillOf(line.FirstChild("spPr")), "");  // line-like series keep their fill
  EXPECT_EQ(LineOf(line.FirstChild("spPr")), "808080");
  const XmlElement& pie = *At(chart, {"plotArea", "pieChart"});
  // While varyColors is on, the slices take automatic colours of their own. It has to be switched
  // off for the single grey to hold, and the white outline then keeps the slices apart.
  EXPECT_EQ(*At(pie, {"varyColors"})->Attr("val"), "0");
  EXPECT_EQ(FillOf(At(pie, {"ser", "spPr"})), "808080");
  EXPECT_EQ(LineOf(At(pie, {"ser", "spPr"})), "FFFFFF");
  // A data point overrides its series, so it needs the grey too. Its new `spPr` goes behind
  // `bubble3D`, the last of the children that precede it in the schema.
  EXPECT_EQ(ChildNames(At(pie, {"ser", "dPt"})), (std::vector<std::string>{"idx", "bubble3D", "spPr"}));
  EXPECT_EQ(FillOf(At(pie, {"ser", "dPt", "spPr"})), "808080");
}

TEST(ChartPainterTests, ChartAreaTakesTheColourOfHowTheChartDiffers) {
  struct Case {
    ChartDiffKind Kind;
    // Without a value the colour follows from the kind of difference in the default palette. A
    // value replaces that colour.
    std::optional<std::string> Override;
    const char* Expected;
  };
  // The override is ARGB and its leading FF does not reach the output: FFFFA7A7 gives FFA7A7. The
  // part after the slash is 30000 in each case, so an override changes only the colour.
  const Case cases[] = {{ChartDiffKind::Changed, std::nullopt, "FFFF00/30000"},
                        {ChartDiffKind::OnlyB, std::nullopt, "FF8080/30000"},
                        {ChartDiffKind::Changed, "FFFFA7A7", "FFA7A7/30000"}};
  for (const Case& c : cases) {
    // Built without ChartOf because `spPr` and `txPr` belong next to `c:chart`, not inside it.
    XmlDocument doc = XmlDom::Load(std::string(kChartPartOpen) +
                                   R"(</c:chart><c:spPr><a:gradFill/><a:ln/></c:spPr><c:txPr/></c:chartSpace>)");
    ChartPaint paint = ChartPaintOf(c.Kind);
    paint.AreaArgb = c.Override;
    ChartColorPainter::Paint(doc, &paint, PaintColors::Default());
    EXPECT_EQ(FillOf(At(*doc.Root, {"spPr"})), c.Expected);
    // The solid fill takes the place of the gradient, since a shape may have only one fill. The
    // outline stays behind it, as the schema orders them.
    EXPECT_EQ(ChildNames(At(*doc.Root, {"spPr"})), (std::vector<std::string>{"solidFill", "ln"}));
  }
}

TEST(ChartPainterTests, ChangedSeriesAreMarkedWhereTheSchemaWantsTheirShapes) {
  // A series without spPr gets one right after tx, never before idx or order.
  XmlDocument doc = ChartOf(
      R"(<c:plotArea><c:barChart><c:ser><c:idx val="0"/><c:order val="0"/><c:tx><c:v>S</c:v></c:tx><c:cat/><c:val/></c:ser>)"
      R"(<c:ser><c:idx val="1"/><c:order val="1"/><c:val/></c:ser>)"
      R"(<c:ser><c:idx val="2"/><c:order val="2"/><c:val/></c:ser></c:barChart></c:plotArea>)");
  // The third series has no entry, so it shows what an unchanged series looks like next to marked
  // ones: it stays the neutral grey.
  ChartPaint paint =
      ChartPaintOf(ChartDiffKind::Changed, {{0, ChartItemKind::SeriesChanged}, {1, ChartItemKind::SeriesOnlyA}});
  ChartColorPainter::Paint(doc, &paint, PaintColors::Default());
  const auto series = At(*doc.Root, {"chart", "plotArea", "barChart"})->Children("ser");
  EXPECT_EQ(ChildNames(series[0]), (std::vector<std::string>{"idx", "order", "tx", "spPr", "cat", "val"}));
  EXPECT_EQ(FillOf(series[0]->FirstChild("spPr")), "FF9900");
  // Without `tx` the new element follows `order` directly, still ahead of `val`.
  EXPECT_EQ(ChildNames(series[1]), (std::vector<std::string>{"idx", "order", "spPr", "val"}));
  EXPECT_EQ(FillOf(series[1]->FirstChild("spPr")), "FF8080");
  EXPECT_EQ(FillOf(series[2]->FirstChild("spPr")), "808080");
}

// Markers that Excel draws by default have no element to recolour, so the painter has to write
// one. It must do so only where markers are really shown, or the chart would gain markers it never
// had.
TEST(ChartPainterTests, AutomaticMarkersOfLineAndScatterGroups) {
  struct Case {
    const char* Group;
    bool Marked;
  };
  // For line groups the group's own `marker` switch decides, unless the series says `none`. For
  // scatter and radar groups the style decides: lineMarker and marker give markers, smoothMarker
  // here does not.
  const Case cases[] = {
      {R"(<c:lineChart><c:grouping val="standard"/><c:ser><c:idx val="0"/><c:order val="0"/><c:val/></c:ser><c:marker val="1"/></c:lineChart>)",
       true},
      {R"(<c:lineChart><c:ser><c:idx val="0"/><c:order val="0"/><c:val/></c:ser><c:marker val="0"/></c:lineChart>)",
       false},
      {R"(<c:lineChart><c:ser><c:idx val="0"/><c:order val="0"/><c:marker><c:symbol val="none"/></c:marker><c:val/></c:ser><c:marker val="1"/></c:lineChart>)",
       false},
      {R"(<c:scatterChart><c:scatterStyle val="lineMarker"/><c:ser><c:idx val="0"/><c:order val="0"/></c:ser></c:scatterChart>)",
       true},
      {R"(<c:scatterChart><c:scatterStyle val="smoothMarker"/><c:ser><c:idx val="0"/><c:order val="0"/></c:ser></c:scatterChart>)",
       false},
      {R"(<c:radarChart><c:radarStyle val="marker"/><c:ser><c:idx val="0"/><c:order val="0"/></c:ser></c:radarChart>)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Group);
    XmlDocument doc = ChartOf(std::string("<c:plotArea>") + c.Group + "</c:plotArea>");
    ChartColorPainter::Paint(doc, nullptr, PaintColors::Default());
    // The group is the only child of the plot area, so it can be fetched without knowing its
    // element name.
    const XmlElement* series = At(*doc.Root, {"chart", "plotArea"})->ChildElements().front()->FirstChild("ser");
    // The path goes down to `spPr` because the series with symbol `none` does have a `marker`
    // element. Only the shape below it tells whether the marker was painted.
    const XmlElement* markerShape = At(*series, {"marker", "spPr"});
    EXPECT_EQ(markerShape != nullptr, c.Marked);
    if (markerShape) {
      EXPECT_EQ(FillOf(markerShape), "808080");
      EXPECT_EQ(LineOf(markerShape), "808080");
      const auto names = ChildNames(series);
      // Only the first four children are compared, as what follows differs between the cases: the
      // line series has a `val`, the scatter and radar series have nothing more.
      EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
                (std::vector<std::string>{"idx", "order", "spPr", "marker"}));
    }
  }
}

// A series is named in three ways here: by its idx, by its position when sorted by idx, which the
// paint uses, and by its place in the legend, which a legendEntry uses. The values are chosen so
// that mixing them up gives a different result.
TEST(ChartPainterTests, LegendEntriesFollowTheLegendsOrderOfSeries) {
  // Bar series of order 0 and 1, then a line series of order 2 and one
  // without order: the legend lists them in that order, whatever their idx.
  XmlDocument doc = ChartOf(
      R"(<c:plotArea><c:barChart><c:ser><c:idx val="5"/><c:order val="1"/></c:ser><c:ser><c:idx val="3"/><c:order val="0"/></c:ser></c:barChart>)"
      R"(<c:lineChart><c:ser><c:idx val="1"/></c:ser><c:ser><c:idx val="0"/><c:order val="2"/></c:ser></c:lineChart></c:plotArea>)"
      R"(<c:legend><c:legendPos val="b"/><c:legendEntry><c:idx val="3"/><c:delete val="1"/></c:legendEntry><c:layout/></c:legend>)");
  // Series positions follow idx: 0 = line order 2, 1 = line without order, 2 = bar order 0, 3 = bar order 1.
  ChartPaint paint = ChartPaintOf(ChartDiffKind::Changed, {{0, ChartItemKind::SeriesChanged},
                                                           {1, ChartItemKind::SeriesOnlyB},
                                                           {3, ChartItemKind::SeriesChanged},
                                                           {9, ChartItemKind::SeriesChanged}});
  // The legend runs idx 3, 5, 0, 1 at places 0 to 3. Paint key 0 is idx 0 at place 2, key 1 is idx
  // 1 at place 3, and key 3 is idx 5 at place 1. Key 9 matches no series and is ignored.
  ChartColorPainter::Paint(doc, &paint, PaintColors::Default());
  const XmlElement& legend = *At(*doc.Root, {"chart", "legend"});
  // Keyed by legend place. An entry without text properties is recorded as deleted, which tells it
  // apart from a coloured one.
  std::map<std::string, std::string> colorByIndex;
  for (const XmlElement* entry : legend.Children("legendEntry")) {
    const XmlElement* run = entry->FirstDescendant("defRPr");
    colorByIndex[*entry->FirstChild("idx")->Attr("val")] = run ? FillOf(run) : "deleted";
  }
  // Place 0 gets no entry because its series is unmarked. Place 3 is marked in the paint, but the
  // entry that hides it is left as it was.
  EXPECT_EQ(colorByIndex, (std::map<std::string, std::string>{{"1", "FF9900"}, {"2", "FF9900"}, {"3", "deleted"}}));
  // New entries join the existing one between `legendPos` and `layout`, where the schema allows
  // them.
  EXPECT_EQ(ChildNames(&legend),
            (std::vector<std::string>{"legendPos", "legendEntry", "legendEntry", "legendEntry", "layout", "spPr"}));
}

// The two titles and the labels differ in which text properties they already have. That decides
// whether properties are created, recoloured in place, copied from the series or left out.
TEST(ChartPainterTests, DataLabelsAndTitles) {
  XmlDocument doc = ChartOf(
      R"(<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Plain</a:t></a:r></a:p></c:rich></c:tx><c:overlay val="0"/></c:title>)"
      R"(<c:plotArea><c:barChart><c:ser><c:idx val="0"/><c:order val="0"/><c:dLbls>)"
      R"(<c:dLbl><c:idx val="1"/><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></c:rich></c:tx><c:showVal val="1"/></c:dLbl>)"
      R"(<c:dLbl><c:idx val="2"/><c:delete val="1"/></c:dLbl>)"
      R"(<c:txPr><a:bodyPr rot="0"/><a:p><a:pPr><a:defRPr sz="900"/></a:pPr></a:p></c:txPr></c:dLbls></c:ser>)"
      R"(<c:ser><c:idx val="1"/><c:order val="1"/><c:dLbls><c:dLbl><c:idx val="0"/><c:showVal val="1"/></c:dLbl></c:dLbls></c:ser></c:barChart>)"
      R"(<c:valAx><c:title><c:tx><c:rich><a:p><a:pPr><a:defRPr/></a:pPr></a:p></c:rich></c:tx></c:title></c:valAx></c:plotArea>)");
  ChartPaint paint = ChartPaintOf(ChartDiffKind::Changed);
  // Chart title and axis titles are flagged separately, and only the axis titles get a colour
  // override. The chart title thus falls back to the default yellow.
  paint.TitleChanged = true;
  paint.AxisTitlesChanged = true;
  paint.AxisTitlesArgb = "FFA9CCF5";
  paint.RedTitleText = true;
  // A label's key is the series position followed by the point's idx. Key {0, 2} meets a deleted
  // label and {4, 0} a series that does not exist, and neither may cause a failure.
  paint.Labels = ReadOnlyMap<LabelKey, ChartItemKind>({{{0, 1}, ChartItemKind::DataLabelChanged},
                                                       {{0, 2}, ChartItemKind::DataLabelChanged},
                                                       {{1, 0}, ChartItemKind::DataLabelOnlyA},
                                                       {{4, 0}, ChartItemKind::DataLabelOnlyA}});
  ChartColorPainter::Paint(doc, &paint, PaintColors::Default());
  const XmlElement& chart = *At(*doc.Root, {"chart"});

  // A title without run properties gets default text properties, then red.
  const XmlElement& title = *At(chart, {"title"});
  // Both added elements go behind `overlay`, with the shape before the text properties, as the
  // schema orders them.
  EXPECT_EQ(ChildNames(&title), (std::vector<std::string>{"tx", "overlay", "spPr", "txPr"}));
  EXPECT_EQ(FillOf(At(title, {"txPr", "p", "pPr", "defRPr"})), "FF0000");
  EXPECT_EQ(FillOf(At(title, {"spPr"})), "FFFF00");
  // One with run properties keeps them; only their fill changes.
  const XmlElement& axisTitle = *At(chart, {"plotArea", "valAx", "title"});
  EXPECT_EQ(FillOf(At(axisTitle, {"tx", "rich", "p", "pPr", "defRPr"})), "FF0000");
  EXPECT_EQ(axisTitle.FirstChild("txPr"), nullptr);
  EXPECT_EQ(FillOf(At(axisTitle, {"spPr"})), "A9CCF5");

  const auto series = At(chart, {"plotArea", "barChart"})->Children("ser");
  const auto labels = series[0]->FirstChild("dLbls")->Children("dLbl");
  // Shape and text properties are inserted between `tx` and `showVal`. Appending them at the end
  // would break the order the schema sets for a label.
  EXPECT_EQ(ChildNames(labels[0]), (std::vector<std::string>{"idx", "tx", "spPr", "txPr", "showVal"}));
  EXPECT_EQ(FillOf(labels[0]->FirstChild("spPr")), "FFFF00");
  // The label's rich text had neither rotation nor size. Both come from the `txPr` its series'
  // labels share, so the marked label keeps the look it inherited before.
  EXPECT_EQ(*At(*labels[0], {"tx", "rich", "bodyPr"})->Attr("rot"), "0");
  EXPECT_EQ(*At(*labels[0], {"tx", "rich", "p", "pPr", "defRPr"})->Attr("sz"), "900");
  EXPECT_EQ(labels[1]->FirstChild("spPr"), nullptr);  // deleted label
  // A label whose series' labels share no text properties gets only its fill.
  const XmlElement& lone = *At(*series[1], {"dLbls", "dLbl"});
  EXPECT_EQ(ChildNames(&lone), (std::vector<std::string>{"idx", "spPr", "showVal"}));
  EXPECT_EQ(FillOf(lone.FirstChild("spPr")), "FF8080");
}

// Missing structure raises InvalidDataException, while a number that cannot be read raises
// FormatException. Callers can tell the two apart by type.
TEST(ChartPainterTests, Failures) {
  // A document that was never loaded has no root element.
  XmlDocument empty;
  EXPECT_THROW(ChartColorPainter::Paint(empty, nullptr, PaintColors::Default()), Formats::InvalidDataException);
  XmlDocument noChart =
      XmlDom::Load(R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"/>)");
  try {
    ChartColorPainter::Paint(noChart, nullptr, PaintColors::Default());
    FAIL();
  } catch (const Formats::InvalidDataException& e) {
    EXPECT_STREQ(e.what(), "c:chart がありません。");
  }
  // Places in the legend are sorted by `order`, so its value has to be a number. The part has a
  // legend and a marked series, for which that place matters.
  XmlDocument badOrder = ChartOf(
      R"(<c:plotArea><c:barChart><c:ser><c:idx val="0"/><c:order val="one"/></c:ser></c:barChart></c:plotArea><c:legend/>)");
  ChartPaint paint = ChartPaintOf(ChartDiffKind::Changed, {{0, ChartItemKind::SeriesChanged}});
  EXPECT_THROW(ChartColorPainter::Paint(badOrder, &paint, PaintColors::Default()), Core::Common::FormatException);
  // This root has the expected local name and a `chart` child, but in the namespace of ordinary
  // charts. The check therefore has to look at the namespace and not just the name.
  XmlDocument notChartEx = ChartOf("");
  EXPECT_THROW(ChartExColorPainter::Paint(notChartEx, nullptr, PaintColors::Default()), Formats::InvalidDataException);
}

// The newer chart format has its own namespace and element layout, but the colours and the rule of
// inserting `spPr` in schema order match those of ordinary charts.
TEST(ChartPainterTests, ChartExPartsAreRecolouredLikeCharts) {
  XmlDocument doc = XmlDom::Load(
      R"(<cx:chartSpace xmlns:cx="http://schemas.microsoft.com/office/drawing/2014/chartex" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
      R"(<cx:chartData/><cx:chart>)"
      R"(<cx:title><cx:tx><cx:txData><cx:v>T</cx:v></cx:txData></cx:tx></cx:title>)"
      R"(<cx:plotArea><cx:plotAreaRegion><cx:series layoutId="waterfall"><cx:tx><cx:txData><cx:v>S</cx:v></cx:txData></cx:tx>)"
      R"(<cx:dataPt idx="0"><cx:spPr><a:solidFill><a:srgbClr val="123456"/></a:solidFill></cx:spPr></cx:dataPt></cx:series></cx:plotAreaRegion>)"
      R"(<cx:axis id="0"><cx:title><cx:tx><cx:rich><a:p><a:r><a:rPr/><a:t>A</a:t></a:r></a:p></cx:rich></cx:tx></cx:title></cx:axis></cx:plotArea>)"
      R"(<cx:legend pos="t"/></cx:chart></cx:chartSpace>)");
  // A `cx:series` has no idx child, and key 0 reaches the only series there is.
  ChartPaint paint = ChartPaintOf(ChartDiffKind::OnlyA, {{0, ChartItemKind::SeriesOnlyA}});
  paint.RedTitleText = true;
  ChartExColorPainter::Paint(doc, &paint, PaintColors::Default());
  const XmlElement& root = *doc.Root;
  EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"chartData", "chart", "spPr"}));
  EXPECT_EQ(FillOf(At(root, {"spPr"})), "FF8080/30000");
  const XmlElement& chart = *At(root, {"chart"});
  // RedTitleText changes text alone. Neither title is flagged as changed, so the shape behind this
  // one is merely neutralised.
  EXPECT_EQ(FillOf(At(chart, {"title", "spPr"})), "none");
  // Titles turn red only where they have run properties of their own.
  EXPECT_EQ(At(chart, {"title"})->FirstDescendant("rPr"), nullptr);
  EXPECT_EQ(FillOf(At(chart, {"plotArea", "axis", "title", "tx", "rich", "p", "r", "rPr"})), "FF0000");
  const XmlElement& series = *At(chart, {"plotArea", "plotAreaRegion", "series"});
  // The series' shape goes between `tx` and `dataPt`, even though the data point was there first.
  EXPECT_EQ(ChildNames(&series), (std::vector<std::string>{"tx", "spPr", "dataPt"}));
  EXPECT_EQ(FillOf(series.FirstChild("spPr")), "FF8080");
  EXPECT_EQ(LineOf(series.FirstChild("spPr")), "FF8080");
  // The point came with a fill of its own, which would hide the series' mark, so it is overwritten
  // with the same colour.
  EXPECT_EQ(FillOf(At(series, {"dataPt", "spPr"})), "FF8080");
  EXPECT_EQ(ChildNames(At(chart, {"legend"})), (std::vector<std::string>{"spPr"}));
  // The plot area's shape comes last, behind the axis, as the schema wants it.
  EXPECT_EQ(ChildNames(At(chart, {"plotArea"})), (std::vector<std::string>{"plotAreaRegion", "axis", "spPr"}));
}

}  // namespace
}  // namespace Ruvex::Excel
