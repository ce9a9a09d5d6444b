/*
 * Checks the XML and cell values that report sheets produce, down to the exact markup. Text is
 * tested first on its own, for escaping and for the length limit of a cell, then rows, then whole
 * sheets. The sheet tests fill a sheet in memory, write it with a new style registry and search
 * the resulting string, so no package is saved. Since they compare literal markup, a change in
 * attribute order or style numbering breaks them even where a spreadsheet application would see no
 * difference.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Report/Markup.h"
#include "Ruvex.Excel/Report/ReportSheet.h"

namespace Ruvex::Excel::Report {
namespace {

using namespace std::chrono;

const CellFormat kPlain;

// The new registry makes style numbers start over on each call. They are given out as cells are
// written, not as they are added, and equal formats share one: the first format written gets 1,
// the next different one 2.
std::string Xml(const ReportSheet& sheet, bool selected = false) {
  ReportStyleRegistry registry(1, 2, 1, 1, 176);
  return sheet.BuildSheetXml(registry, selected);
}

// The result includes both markers. If the first is missing, a note saying so is returned and
// shows up in the failed comparison; if the second is missing, the rest of the text is.
std::string Between(const std::string& text, std::string_view from, std::string_view to) {
  const auto a = text.find(from);
  if (a == std::string::npos) return "<missing " + std::string(from) + ">";
  const auto b = text.find(to, a + from.size());
  return text.substr(a, b == std::string::npos ? std::string::npos : b + to.size() - a);
}

TEST(MarkupTest, EscapesAndDropsWhatMarkupCannotCarry) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Tab, line feed and carriage return stay, other characters below 0x20 go, and 0x7F stays
  // because XML 1.0 allows it. Surrogates are judged by what follows: U+D83D with U+DE00 joins to
  // U+1F600, while one alone is dropped. A byte that is not UTF-8 becomes U+FFFD instead of
  // vanishing.
  const Case cases[] = {
      {"a\"b&c'd<e>f", "a&quot;b&amp;c&apos;d&lt;e&gt;f"},
      {"tab\there\nline\rcr", "tab\there\nline\rcr"},
      {std::string("x\x01y\x1Fz\x7F", 6), "xyz\x7F"},
      {"emoji \xF0\x9F\x98\x80!", "emoji \xF0\x9F\x98\x80!"},
      {"lone \xED\xA0\x80 high", "lone  high"},                    // U+D800 alone
      {"lone \xED\xB0\x80 low", "lone  low"},                      // U+DC00 alone
      {"pair \xED\xA0\xBD\xED\xB8\x80", "pair \xF0\x9F\x98\x80"},  // a surrogate pair in six bytes
      {"nonchar \xEF\xBF\xBE\xEF\xBF\xBF.", "nonchar ."},          // U+FFFE, U+FFFF
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(Markup::Escape(c.in), c.out) << c.in;
}

TEST(MarkupTest, CellTextKeepsLiteralEncodedCharacterPatterns) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only an underscore, a small x, four hex digits and an underscore count as a pattern. _X0041_
  // has a capital X, _x004_ three digits and _x00411 five, so they pass unchanged. The escape
  // _x005F_ has to be escaped itself, or it would be read as a plain underscore.
  const Case cases[] = {
      {"_x0041_", "_x005F_x0041_"},     {"a_x00e9_b_X0041_", "a_x005F_x00e9_b_X0041_"},
      {"_x005F_", "_x005F_x005F_"},     {"_x004_ _x00411 _x", "_x004_ _x00411 _x"},
      {"snake_case_x", "snake_case_x"},
  };
  for (const auto& c : cases) {
    std::string out;
    Markup::AppendCellText(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
  EXPECT_EQ(Markup::Escape("_x0041_"), "_x0041_");  // attribute values are not cell text
}

TEST(ReportRowTest, ClipForCellKeepsTheLimitWithoutCuttingAPair) {
  const std::string long40k(40000, 'x');
  const std::string clipped = ReportRow::ClipForCell(long40k);
  EXPECT_EQ(Core::Text::Utf16Length(clipped), 32767u);
  // The ellipsis counts toward the limit: 32766 letters and one more unit make 32767. A text of
  // exactly that length stays whole, as the next check shows.
  EXPECT_EQ(clipped, std::string(32766, 'x') + "…");
  EXPECT_EQ(ReportRow::ClipForCell(std::string(32767, 'y')), std::string(32767, 'y'));

  // A surrogate pair straddling the cut is left out whole.
  const std::string emoji = "\xF0\x9F\x98\x80";
  // With 32765 letters, one unit is left before the ellipsis, but an emoji needs two. It is
  // dropped, so the result has 32766 units, one below the limit.
  std::string text(32765, 'z');
  for (int i = 0; i < 10; ++i) text += emoji;
  const std::string cut = ReportRow::ClipForCell(text);
  EXPECT_TRUE(Core::Text::IsValidUtf8(cut));
  EXPECT_EQ(cut, std::string(32765, 'z') + "…");
  EXPECT_FALSE(ReportRow::ClipForCell(std::optional<std::string>{}).has_value());
}

TEST(ReportRowTest, OaSerialAndExternalTargets) {
  EXPECT_EQ(ReportRow::ToOaSerial(local_days{2026y / 1 / 1} + 12h), 46023.5);
  // Day 0 is 30 December 1899, so 1 March 1900 is 2 + 31 + 28 = 61. The time of day is the
  // fraction, which makes noon .5 in the check above.
  EXPECT_EQ(ReportRow::ToOaSerial(local_days{1900y / 3 / 1}), 61.0);
  EXPECT_EQ(ReportRow::ToOaSerial(local_days{1899y / 12 / 30}), 0.0);

  // Web addresses are recognised in either letter case and passed on unchanged. Other targets are
  // taken as paths, made absolute from the current directory and rid of "..", even though no
  // folder named sub is created here.
  EXPECT_EQ(ReportRow::ToExternalTarget("HTTPS://Example.com/A"), "HTTPS://Example.com/A");
  EXPECT_EQ(ReportRow::ToExternalTarget("http://x"), "http://x");
  const auto cwd = std::filesystem::current_path();
  EXPECT_EQ(ReportRow::ToExternalTarget("sub/../book.xlsx"), (cwd / "book.xlsx").string());
  EXPECT_EQ(ReportRow::ToExternalTarget("/abs/book.xlsx"), "/abs/book.xlsx");

  ReportRow row;
  // A path link shows the same absolute path it points to. An empty path gives an empty text
  // without a link, whereas a missing one is an error.
  row.PathLink(0, "rel.xlsx", kPlain).PathLink(1, "", kPlain);
  EXPECT_EQ(row.Cells()[0].Content(), (cwd / "rel.xlsx").string());
  EXPECT_EQ(row.Cells()[0].ExternalTarget(), (cwd / "rel.xlsx").string());
  EXPECT_EQ(row.Cells()[1].Content(), "");
  EXPECT_FALSE(row.Cells()[1].ExternalTarget());
  EXPECT_THROW(row.PathLink(2, std::nullopt, kPlain), Core::Common::ArgumentNullException);
}

TEST(ReportRowTest, BlankIfEmptyPadsOnlyFreeColumns) {
  ReportRow row;
  // Column 2 already has a text, so the first call adds nothing; the second adds a cell with a
  // format and no content.
  row.Text(2, "x", kPlain).BlankIfEmpty(2, CellFormat::Parse("bold")).BlankIfEmpty(3, CellFormat::Parse("bold"));
  ASSERT_EQ(row.Cells().size(), 2u);
  EXPECT_EQ(row.Cells()[1].Column(), 3);
  EXPECT_TRUE(row.Cells()[1].Format().Bold());
  EXPECT_FALSE(row.Cells()[1].Content());
}

TEST(ReportSheetTest, CellsAreWrittenByColumnAndLinksInTheOrderAdded) {
  ReportSheet sheet;
  sheet.AddRow();  // row 1, empty
  // Added as columns 5, 1 and 3, counted from 0, and written as B, D and F. The date format is
  // written first and gets style 1; the two plain cells share style 2. The empty row before still
  // takes number 1.
  sheet.AddRow(1)
      .Link(5, "web", "https://example.com/?a=1&b=2", kPlain)
      .Number(1, 46023.5, CellFormat::Parse("numFmt=yyyy/m/d"))
      .LinkInternal(3, "go", "'Index'!A7", kPlain);
  const std::string xml = Xml(sheet);
  EXPECT_NE(xml.find(R"(<row r="1"></row><row r="2" outlineLevel="1"><c r="B2" s="1"><v>46023.5</v></c>)"
                     R"(<c r="D2" s="2" t="inlineStr"><is><t xml:space="preserve">go</t></is></c>)"
                     R"(<c r="F2" s="2" t="inlineStr"><is><t xml:space="preserve">web</t></is></c></row>)"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find(R"(outlineLevelRow="1")"), std::string::npos);
  // Links keep the order of adding, F2 before D2, unlike the cells. Only the external one uses a
  // relationship id; the internal one names its location directly.
  EXPECT_EQ(
      Between(xml, "<hyperlinks>", "</hyperlinks>"),
      R"(<hyperlinks><hyperlink ref="F2" r:id="rId1"/><hyperlink ref="D2" location="&apos;Index&apos;!A7" display="go"/></hyperlinks>)");
  std::vector<std::string> external;
  sheet.ForEachExternalTarget([&](const std::string& target) { external.push_back(target); });
  ASSERT_EQ(external.size(), 1u);
  // The target is handed out as given, with a bare &, so escaping is left to whoever writes it.
  EXPECT_EQ(external[0], "https://example.com/?a=1&b=2");
}

TEST(ReportSheetTest, SheetSettings) {
  ReportSheet sheet;
  EXPECT_EQ(Xml(sheet, true).find("<pane"), std::string::npos);
  EXPECT_NE(Xml(sheet, true).find(R"(<sheetView tabSelected="1" workbookViewId="0">)"), std::string::npos);
  EXPECT_EQ(Xml(sheet).find("outlineLevelRow"), std::string::npos);
  // Zero frozen rows must act like an unset value and write no pane.
  sheet.FrozenRows = 0;
  EXPECT_EQ(Xml(sheet).find("<pane"), std::string::npos);

  // Six frozen rows mean a split of 6 and A7 as the first cell that scrolls.
  sheet.FrozenRows = 6;
  sheet.FitToPage = true;
  sheet.Scale = 60;
  sheet.AutoFilter = "B6:G6";
  sheet.MergedCells = std::vector<std::string>{"E1:F1"};
  sheet.Columns = std::make_shared<const std::vector<ReportColumn>>(std::vector<ReportColumn>{
      {1, 1, 2.58203125, false, {}}, {2, 3, 52.58203125, true, CellFormat::Parse("bold")}, {4, 4, 8, false, {}}});
  sheet.AddRow().Height = 30;
  const std::string xml = Xml(sheet);
  EXPECT_NE(
      xml.find(R"(<sheetPr><outlinePr summaryBelow="0" summaryRight="0"/><pageSetUpPr fitToPage="1"/></sheetPr>)"),
      std::string::npos);
  EXPECT_NE(
      xml.find(
          R"(<sheetView workbookViewId="0"><pane ySplit="6" topLeftCell="A7" activePane="bottomLeft" state="frozen"/><selection pane="bottomLeft"/></sheetView>)"),
      std::string::npos);
  EXPECT_EQ(Between(xml, "<cols>", "</cols>"),
            R"(<cols><col min="1" max="1" width="2.58203125" style="1"/>)"
            R"(<col min="2" max="3" width="52.58203125" style="2" bestFit="1" customWidth="1"/>)"
            R"(<col min="4" max="4" width="8" style="1" customWidth="1"/></cols>)");
  EXPECT_NE(xml.find(R"(<row r="1" ht="30" customHeight="1"></row>)"), std::string::npos);
  // The format prescribes the order of the elements after sheetData: filter, merged cells,
  // margins, page setup, ignored errors. Applications may refuse a sheet that has them in another
  // order.
  EXPECT_NE(
      xml.find(R"(</sheetData><autoFilter ref="B6:G6"/><mergeCells count="1"><mergeCell ref="E1:F1"/></mergeCells>)"
               R"(<pageMargins left="0.70866141732283472")"),
      std::string::npos);
  // A fitToHeight of 0 leaves the number of pages downward open. The ignored-error range spans the
  // whole sheet, so numbers kept as text get no warning marks.
  EXPECT_NE(
      xml.find(
          R"(<pageSetup paperSize="9" scale="60" fitToHeight="0" orientation="portrait"/>)"
          R"(<ignoredErrors><ignoredError sqref="A1:XFD1048576" numberStoredAsText="1"/></ignoredErrors></worksheet>)"),
      std::string::npos);
}

TEST(ReportSheetTest, StruckRangesBecomeRuns) {
  // Ranges apply in the order given, each from where the last one ended. For "abc" with
  // 2-9,1-3,0-1 the first is cut to 2-3 and uses up the text, so the later ones strike nothing and
  // ab stays plain.
  const auto runs = [](const std::string& text, const std::string& strikes, const char* format = "bold") {
    ReportSheet sheet;
    sheet.AddRow().Text(0, text, CellFormat::Parse(format), strikes);
    return Between(Xml(sheet), "<is>", "</is>");
  };
  const std::string font =
      R"(<rFont val="Yu Gothic"/><family val="2"/><scheme val="minor"/></rPr><t xml:space="preserve">)";
  // A range starts at 0 and excludes its end: 1-3 strikes b and c, giving three runs.
  EXPECT_EQ(runs("abcdef", "1-3"), "<is><r><rPr><sz val=\"11\"/>" + font +
                                       "a</t></r><r><rPr><strike/><sz val=\"11\"/>" + font +
                                       "bc</t></r><r><rPr><sz val=\"11\"/>" + font + "def</t></r></is>");
  // Clipped at the end; overlapping ranges write no character twice.
  EXPECT_EQ(runs("abc", "2-9,1-3,0-1", "color=FF0000"),
            "<is><r><rPr><sz val=\"11\"/><color rgb=\"FFFF0000\"/>" + font +
                "ab</t></r><r><rPr><strike/><sz val=\"11\"/><color rgb=\"FFFF0000\"/>" + font + "c</t></r></is>");
  // Positions count UTF-16 units: the emoji takes two.
  EXPECT_EQ(runs("\xF0\x9F\x98\x80xy", "2-3"), "<is><r><rPr><sz val=\"11\"/>" + font +
                                                   "\xF0\x9F\x98\x80</t></r><r><rPr><strike/><sz val=\"11\"/>" + font +
                                                   "x</t></r><r><rPr><sz val=\"11\"/>" + font + "y</t></r></is>");
}

TEST(ReportSheetTest, ProgrammingErrorsFailWhenWritten) {
  ReportSheet sheet;
  // Adding the cell must succeed, since an exception here would fail the test; the negative column
  // is rejected once the sheet is written.
  sheet.AddRow().Text(-1, "x", kPlain);
  EXPECT_THROW(Xml(sheet), Core::Common::ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace Ruvex::Excel::Report
