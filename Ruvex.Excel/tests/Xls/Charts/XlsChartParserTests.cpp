/*
 * Checks how chart records become series, names, values, labels and titles. Small helpers make one
 * record each, SeriesBlock and Join nest them between Begin and End as a chart does, and Raw turns
 * the same list into the form ClassifySeries takes. Parse gets the records as they are, with
 * Formula as the callback that renders tokens. The last test covers the layout helpers on their
 * own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Ruvex.Excel/Xls/Charts/XlsChartLayout.h"
#include "Ruvex.Excel/Xls/Charts/XlsChartParser.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"

namespace Ruvex::Excel::Xls {
namespace {

using Slot = XlsChartParser::XlsSeriesSlot;
using Xls::Testing::F64;
using Xls::Testing::U16;

XlsChartRecord R(int sid, const std::string& body = "") { return {sid, body}; }
XlsChartRecord Begin() { return R(ChartSid::Begin); }
XlsChartRecord End() { return R(ChartSid::End); }
XlsChartRecord Series() { return R(ChartSid::Series, std::string(12, '\0')); }
// The 0xFFFF in the point field means the whole series and not one point. The number that orders
// the series is the third field, not the second.
XlsChartRecord WholeSeriesFormat(std::uint16_t iss) {
  return R(ChartSid::DataFormat, U16(0xFFFF) + U16(0) + U16(iss) + U16(0));
}
// The parent is counted from 1, so SerParent(1) names the first series in the records.
XlsChartRecord SerParent(std::uint16_t parent) { return R(ChartSid::SerParent, U16(parent)); }
// AI: id, reference type, formula tokens.
XlsChartRecord Ai(int id, int type, const std::string& tokens = "") {
  // The token length sits at offset 6 and the tokens start at offset 8. In these tests id 0 is the
  // name, 1 the values and 2 the categories; type 1 is a literal and type 2 a reference.
  return R(ChartSid::Ai, std::string{static_cast<char>(id), static_cast<char>(type)} + std::string(4, '\0') +
                             U16(static_cast<std::uint16_t>(tokens.size())) + tokens);
}
// The length is a single byte, so the text can have at most 255 characters, stored one byte each.
XlsChartRecord SeriesText(const std::string& latin1) {
  return R(ChartSid::SeriesText,
           U16(0) + std::string(1, static_cast<char>(latin1.size())) + std::string(1, '\0') + latin1);
}
XlsChartRecord Text() { return R(ChartSid::Text, std::string(32, '\0')); }
// Type 1 ties a text to the chart title, 2 to an axis and 4 to a data point. For type 4 the point
// 0xFFFF means the whole series.
XlsChartRecord ObjectLink(int type, int series = 0, int point = 0) {
  return R(ChartSid::ObjectLink, U16(static_cast<std::uint16_t>(type)) + U16(static_cast<std::uint16_t>(series)) +
                                     U16(static_cast<std::uint16_t>(point)));
}
XlsChartRecord SiIndex(int type) { return R(ChartSid::SiIndex, U16(static_cast<std::uint16_t>(type))); }
// Has the layout of a cell NUMBER, with the point in the row field and the series in the column
// field.
XlsChartRecord CachedNumber(int point, int series, double v) {
  return R(0x0203, U16(static_cast<std::uint16_t>(point)) + U16(static_cast<std::uint16_t>(series)) + U16(0) + F64(v));
}
// A ptgRef to A1 (absolute): rendered by the test's formula text as "A1".
const std::string kRefTokens = std::string(1, '\x24') + U16(0) + U16(0);

std::vector<XlsChartParser::RawRecord> Raw(const std::vector<XlsChartRecord>& records) {
  std::vector<XlsChartParser::RawRecord> raw;
  for (const auto& r : records) raw.emplace_back(r.Sid, r.Data);
  return raw;
}

// Renders the number of tokens and not their meaning, so a test can tell references apart: one
// token gives "Sheet1!R1", two give "Sheet1!R2". The "=" in the expected values is not from here.
std::string Formula(const std::vector<Ptg>& tokens) { return "Sheet1!R" + std::to_string(tokens.size()); }

// A real series definition: SERIES with its block holding the AIs and DATAFORMAT.
std::vector<XlsChartRecord> SeriesBlock(std::optional<std::uint16_t> iss,
                                        const std::vector<XlsChartRecord>& inside = {}) {
  // Without a number the block has no DATAFORMAT at all. With one, the DATAFORMAT gets its own
  // empty Begin and End, so the parser has to track nesting to find where the series ends.
  std::vector<XlsChartRecord> out = {Series(), Begin()};
  out.insert(out.end(), inside.begin(), inside.end());
  if (iss) {
    out.push_back(WholeSeriesFormat(*iss));
    out.push_back(Begin());
    out.push_back(End());
  }
  out.push_back(End());
  return out;
}

// Wraps the parts in one CHART block, which puts each SERIES one level below the chart.
std::vector<XlsChartRecord> Join(std::initializer_list<std::vector<XlsChartRecord>> parts) {
  std::vector<XlsChartRecord> out = {R(ChartSid::Chart, std::string(16, '\0')), Begin()};
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  out.push_back(End());
  return out;
}

TEST(XlsChartParserTests, SeriesOrderFollowsFormattingNumbers) {
  // Slots stay in record order and carry the index, the parent and the number. The series numbered
  // 0 comes last in the records but gets index 0, and the one without a number goes after the
  // numbered ones.
  const auto records = Join({SeriesBlock(1), SeriesBlock(std::nullopt), SeriesBlock(0)});
  EXPECT_EQ(XlsChartParser::ClassifySeries(Raw(records)),
            (std::vector<Slot>{{1, -1, 1}, {2, -1, std::nullopt}, {0, -1, 0}}));
}

TEST(XlsChartParserTests, TrendlinesAndErrorBarsAreAuxiliary) {
  // SerParent(9) names a series that does not exist. Its slot gets parent -1 and still index -1,
  // so it does not turn into a real series.
  const auto records = Join({SeriesBlock(0, {Ai(1, 2, kRefTokens)}), SeriesBlock(std::nullopt, {SerParent(1)}),
                             SeriesBlock(std::nullopt, {SerParent(1)}), SeriesBlock(std::nullopt, {SerParent(9)})});
  EXPECT_EQ(XlsChartParser::ClassifySeries(Raw(records)),
            (std::vector<Slot>{{0, -1, 0}, {-1, 0, std::nullopt}, {-1, 0, std::nullopt}, {-1, -1, std::nullopt}}));
  // The three auxiliary blocks leave no series behind in the parsed chart.
  const auto chart = XlsChartParser::Parse(records, {}, Formula, {});
  ASSERT_EQ(chart.Series().size(), 1u);
  EXPECT_EQ(chart.Series()[0].Values, "=Sheet1!R1");
  EXPECT_EQ(Slot({-1, 0, std::nullopt}).ToString(), "Index = -1, Parent = 0, Number = , IsAuxiliary = True");
}

// Real series are placed by their formatting number, ties and missing numbers
// by record order: checked against a plain sort on random charts.
TEST(XlsChartParserTests, ClassificationMatchesAPlainSortOnRandomCharts) {
  // The seed is fixed and the draws use plain remainders, so each run checks the same 300 charts.
  std::mt19937 random(121);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(random() % 6);
    std::vector<std::optional<int>> numbers;
    std::vector<bool> auxiliary;
    std::vector<XlsChartRecord> records = {R(ChartSid::Chart, std::string(16, '\0')), Begin()};
    for (int i = 0; i < n; ++i) {
      // The first series is always real, so SerParent(1) has a valid target and the sorted list is
      // never empty.
      const bool aux = i > 0 && random() % 3 == 0;
      std::optional<int> number;
      // About one real series in four gets no number. The others draw from 0 to 3, so ties are
      // common among up to six series.
      if (!aux && random() % 4 != 0) number = static_cast<int>(random() % 4);
      numbers.push_back(number);
      auxiliary.push_back(aux);
      std::vector<XlsChartRecord> inside;
      if (aux) inside.push_back(SerParent(1));
      const auto block = SeriesBlock(number ? std::optional<std::uint16_t>(*number) : std::nullopt, inside);
      records.insert(records.end(), block.begin(), block.end());
    }
    records.push_back(End());
    std::vector<int> real;
    for (int i = 0; i < n; ++i) {
      if (!auxiliary[static_cast<std::size_t>(i)]) real.push_back(i);
    }
    std::vector<int> sorted = real;
    std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
      // A missing number counts as 1 << 30, past any drawn one. The position breaks ties, so no
      // two keys are equal and an unstable sort gives one result. Numbers 2, none, 2, 0 sort to
      // positions 3, 0, 2, 1.
      const auto key = [&](int i) { return std::make_pair(numbers[static_cast<std::size_t>(i)].value_or(1 << 30), i); };
      return key(a) < key(b);
    });
    const auto slots = XlsChartParser::ClassifySeries(Raw(records));
    ASSERT_EQ(slots.size(), static_cast<std::size_t>(n));
    // Here p is the expected rank and sorted[p] the record position of the series that holds it.
    for (int p = 0; p < static_cast<int>(sorted.size()); ++p) {
      EXPECT_EQ(slots[static_cast<std::size_t>(sorted[static_cast<std::size_t>(p)])].Index, p) << round;
    }
    // A parent is given by its rank after sorting, not by its record position. In the example of
    // 2, none, 2, 0 the first series ranks 1, so its trendlines must show parent 1.
    const int parentOfAux = std::find(sorted.begin(), sorted.end(), 0) - sorted.begin();
    for (int i = 0; i < n; ++i) {
      if (auxiliary[static_cast<std::size_t>(i)]) {
        EXPECT_EQ(slots[static_cast<std::size_t>(i)].Parent, parentOfAux);
      }
    }
  }
}

TEST(XlsChartParserTests, NamesValuesLabelsAndTitles) {
  // The first part is the value cache: SiIndex(1) opens the values, and the points come in the
  // order 2, 0, 1. The text blocks at the end each test one kind of link, or none.
  const auto records = Join({
      {SiIndex(1), CachedNumber(2, 0, 3), CachedNumber(0, 0, 1), CachedNumber(1, 0, 2.5), SiIndex(2)},
      // A literal name and literal values from the cache; a legend label
      // inside the series definition changes neither.
      SeriesBlock(0, {Ai(0, 1), SeriesText("Typed"), Ai(1, 1), Ai(2, 0), Text(), Begin(), Ai(0, 1),
                      SeriesText("legend"), End()}),
      // A name by reference.
      SeriesBlock(1, {Ai(0, 2, kRefTokens), Ai(1, 2, kRefTokens + kRefTokens)}),
      {Text(), Begin(), Ai(0, 1), SeriesText(" Title\r\n2024 "), ObjectLink(1), End()},
      {Text(), Begin(), Ai(0, 2, kRefTokens), ObjectLink(2), End()},
      {Text(), Begin(), SeriesText("Point"), ObjectLink(4, 0, 2), End()},
      {Text(), Begin(), SeriesText("[CELLRANGE]"), ObjectLink(4, 0, 1), End()},
      {Text(), Begin(), SeriesText("Whole"), ObjectLink(4, 0, 0xFFFF), End()},
      {Text(), Begin(), SeriesText("Past"), ObjectLink(4, 7, 0), End()},
      {Text(), Begin(), SeriesText("No link"), End()},
  });
  const auto chart = XlsChartParser::Parse(records, {4, 2, "Chart 1"}, Formula, {});
  EXPECT_EQ(chart.AnchorRow(), 4);
  EXPECT_EQ(chart.AnchorColumn(), 2);
  EXPECT_EQ(chart.Name(), "Chart 1");
  // The title loses its outer spaces, and the CR LF becomes a single line feed.
  EXPECT_EQ(chart.Title(), "Title\n2024");
  EXPECT_EQ(chart.AxisTitles(), (std::vector<std::string>{"=Sheet1!R1"}));
  ASSERT_EQ(chart.Series().size(), 2u);
  const auto& first = chart.Series()[0];
  EXPECT_EQ(first.Name, "Typed");
  // The cached values are placed by their point number, so 3, 1, 2.5 in the records reads 1, 2.5,
  // 3.
  EXPECT_EQ(first.Values, "{1,2.5,3}");
  // The categories AI has type 0 and no tokens, which gives no categories rather than an empty
  // text.
  EXPECT_EQ(first.Categories, std::nullopt);
  // One of the label texts stays on this series. The [CELLRANGE] placeholder, the text for the
  // whole series, the one for series 7 and the one without a link do not become labels here.
  ASSERT_EQ(first.Labels.size(), 1u);
  EXPECT_EQ(first.Labels[0].Point, 2);
  EXPECT_EQ(first.Labels[0].Content, "Point");
  EXPECT_EQ(first.Number, 0);
  EXPECT_EQ(chart.Series()[1].Name, "=Sheet1!R1");
  // Two tokens went into this reference, which shows that the values come from the AI with id 1
  // and not from the name's.
  EXPECT_EQ(chart.Series()[1].Values, "=Sheet1!R2");
}

TEST(XlsChartParserTests, LayoutTests) {
  const std::vector<XlsChartRecord> none = {R(ChartSid::Series), R(ChartSid::Begin)};
  const auto sid = [](const XlsChartRecord& r) { return r.Sid; };
  EXPECT_EQ(XlsChartLayout::IndexOfChartRecord(none, sid, 0, -1), -1);
  // The third argument is where the search starts and the fourth where it stops, with -1 for no
  // limit. The limit is exclusive: with 1, the record at index 1 is not found. A start past the
  // end gives -1.
  const std::vector<XlsChartRecord> some = {R(0x00EC), R(ChartSid::Chart), R(ChartSid::Chart)};
  EXPECT_EQ(XlsChartLayout::IndexOfChartRecord(some, sid, 0, -1), 1);
  EXPECT_EQ(XlsChartLayout::IndexOfChartRecord(some, sid, 2, -1), 2);
  EXPECT_EQ(XlsChartLayout::IndexOfChartRecord(some, sid, 5, -1), -1);
  EXPECT_EQ(XlsChartLayout::IndexOfChartRecord(some, sid, 0, 1), -1);
  // The kind of substream is the second field of the BOF, after the version.
  EXPECT_TRUE(XlsChartLayout::IsChartBof(R(0x0809, U16(0x0600) + U16(0x0020))));
  EXPECT_FALSE(XlsChartLayout::IsChartBof(R(0x0809, U16(0x0600) + U16(0x0010))));
  EXPECT_TRUE(XlsChartLayout::IsAxisTitleLink(7));
  EXPECT_FALSE(XlsChartLayout::IsAxisTitleLink(1));
}

}  // namespace
}  // namespace Ruvex::Excel::Xls
