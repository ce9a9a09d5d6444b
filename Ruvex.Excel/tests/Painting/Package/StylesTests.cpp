#include <gtest/gtest.h>

#include <stdexcept>

#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Painting/Package/HiddenNumberFormat.h"
#include "Ruvex.Excel/Painting/Package/NumberFormatColor.h"
#include "Ruvex.Excel/Painting/Package/StylesBuilder.h"
#include "Ruvex.Excel/Painting/Package/StylesColorCleaner.h"
#include "Ruvex.Excel/tests/Painting/Package/PaintXmlTestSupport.h"

namespace Ruvex::Excel {
namespace {

using PaintTesting::Body;
using PaintTesting::kMain;

XmlDocument Styles(const std::string& inner) {
  return XmlDom::Load("<styleSheet xmlns=\"" + std::string(kMain) + "\">" + inner + "</styleSheet>");
}

TEST(StylesTests, RevealingHiddenSectionsOfNumberFormats) {
  struct Case {
    const char* code;
    std::optional<std::string> revealed;
  } cases[] = {
      {";;;", "General;\\-General;General;@"},
      {"0;;", "0;\\-General;General"},
      {"[<0]0;;", "[<0]0;General;General"},
      {"[Blue];", "[Blue]General;\\-General"},
      {"0;0;;@", "0;0;General;@"},
      {"0.00", std::nullopt},
      {"", "General"},
      {"\"\";", "\"\";\\-General"},  // a literal shows, even an empty one
      {"0;0;0;@;", std::nullopt},    // a fifth section is never changed
      {"\"a;b\";;", "\"a;b\";\\-General;General"},
      {"\\;;0", std::nullopt},  // an escaped ";" separates nothing
  };
  for (const Case& c : cases) EXPECT_EQ(HiddenNumberFormat::Reveal(c.code), c.revealed) << c.code;
}

TEST(StylesTests, StrippingColourCodesFromNumberFormats) {
  struct Case {
    const char* code;
    std::optional<std::string> stripped;
  } cases[] = {
      {"[Red]0.00;[Color10]-0.00", "0.00;-0.00"},
      {"[<0][RED]0", "[<0]0"},
      {"\"[Red]\"0", std::nullopt},
      {"0[Red", std::nullopt},
      {"[Color]0", std::nullopt},
      {"[color0]0;[Magenta]@", "0;@"},
      {"\\[Red]0", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberFormatColor::Strip(c.code), c.stripped) << c.code;
}

TEST(StylesTests, AMissingStylesPartBecomesAMinimalOne) {
  XmlDocument doc = StylesBuilder::NewStylesDocument();
  StylesBuilder::EnsureMinimal(doc);
  EXPECT_EQ(Body(doc),
            "<styleSheet xmlns=\"" + std::string(kMain) +
                "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
                "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/>"
                "<diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                "borderId=\"0\"/></cellXfs></styleSheet>");
  EXPECT_EQ(doc.Declaration.Standalone, 1);
  StylesBuilder builder(doc);
  EXPECT_EQ(builder.GetPaintedStyle(0, "FFFFFF00"), 1);
  EXPECT_NE(Body(doc).find("<fills count=\"3\">"), std::string::npos);
  EXPECT_NE(Body(doc).find("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" applyFill=\"1\"/>"),
            std::string::npos);
}

TEST(StylesTests, CompletingAPartialPartKeepsItsOrderAndCounts) {
  // One fill only: gray125 goes in before the first painted fill. No
  // cellStyleXfs is added beside an existing cellXfs; fills goes before borders.
  XmlDocument doc = Styles(
      "<fonts count=\"9\"><font/></fonts><borders><border/></borders>"
      "<cellXfs><xf numFmtId=\"3\" fontId=\"0\"><alignment wrapText=\"1\"/></xf></cellXfs>");
  StylesBuilder::EnsureMinimal(doc);
  XmlDom::Insert(*XmlDom::Child(*doc.Root, "fills", nullptr), 1, XmlDom::NewElement(kMain, "keep"));
  XmlDocument one =
      Styles("<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><cellXfs><xf/></cellXfs>");
  StylesBuilder::EnsureMinimal(one);
  StylesBuilder b(one);
  EXPECT_EQ(b.GetPaintedStyle(0, "FF112233"), 1);
  const std::string body = Body(one);
  EXPECT_NE(body.find("<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
                      "patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor "
                      "rgb=\"FF112233\"/></patternFill></fill></fills>"),
            std::string::npos)
      << body;
  const std::string partial = Body(doc);
  EXPECT_LT(partial.find("<fonts count=\"1\">"), partial.find("<fills"));
  EXPECT_LT(partial.find("<fills"), partial.find("<borders count=\"1\">"));
  EXPECT_EQ(partial.find("cellStyleXfs"), std::string::npos);
}

TEST(StylesTests, PaintedAndDottedFormatsAreCopiesOfTheCellsOwnAndCached) {
  XmlDocument doc = Styles(
      "<fonts count=\"2\"><font><b/><sz val=\"10\"/><color rgb=\"FF00FF00\"/><name "
      "val=\"Arial\"/></font><font><i/></font>"
      "</fonts><fills count=\"2\"><fill/><fill/></fills><borders count=\"1\"><border/></borders><cellXfs count=\"2\">"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\"/><xf numFmtId=\"14\" fontId=\"1\" fillId=\"0\" applyFill=\"0\">"
      "<protection locked=\"0\"/></xf></cellXfs>");
  StylesBuilder::EnsureMinimal(doc);
  StylesBuilder b(doc);
  const int plain = b.GetPaintedStyle(1, "FFFFFF00");
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(b.GetPaintedStyle(1, "FFFFFF00"), plain);  // cached
  const int red = b.GetPaintedStyle(1, "FFFFFF00|R");
  EXPECT_EQ(red, 3);                                 // same fill, another format
  EXPECT_EQ(b.GetPaintedStyle(999, "FFFFFF00"), 4);  // out of range: a copy of format 0
  const std::string colour = "FFA9CCF5";
  EXPECT_EQ(b.GetDottedStyle(0, nullptr), 5);
  EXPECT_EQ(b.GetDottedStyle(0, &colour), 6);
  EXPECT_EQ(b.GetDottedStyle(0, nullptr), 5);
  const std::string body = Body(doc);
  EXPECT_NE(body.find("<xf numFmtId=\"14\" fontId=\"1\" fillId=\"2\" applyFill=\"1\"><protection locked=\"0\"/></xf>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<xf numFmtId=\"14\" fontId=\"2\" fillId=\"2\" applyFill=\"1\" applyFont=\"1\">"),
            std::string::npos);
  // The red copy of font 1 has exactly one colour; the fills: two reserved,
  // one solid, two dotted (without and with background).
  EXPECT_NE(body.find("<fonts count=\"3\">"), std::string::npos);
  EXPECT_NE(body.find("<font><i/><color rgb=\"FFFF0000\"/></font></fonts>"), std::string::npos) << body;
  EXPECT_NE(
      body.find("<fill><patternFill patternType=\"gray125\"><fgColor rgb=\"FF000000\"/></patternFill></fill>"
                "<fill><patternFill patternType=\"gray125\"><fgColor rgb=\"FF000000\"/><bgColor rgb=\"FFA9CCF5\"/>"
                "</patternFill></fill></fills>"),
      std::string::npos);
  EXPECT_NE(body.find("<cellXfs count=\"7\">"), std::string::npos);
}

TEST(StylesTests, ARedFontGoesAfterTheSizeOrBeforeTheName) {
  XmlDocument doc = Styles(
      "<fonts><font><b/><sz val=\"9\"/><name val=\"A\"/></font><font><b/><name val=\"B\"/></font>"
      "</fonts><fills/><cellXfs><xf fontId=\"0\"/><xf fontId=\"1\"/><xf fontId=\"7\"/></cellXfs>");
  StylesBuilder::EnsureMinimal(doc);
  StylesBuilder b(doc);
  b.GetPaintedStyle(0, "FF000001|R");
  b.GetPaintedStyle(1, "FF000001|R");
  b.GetPaintedStyle(2, "FF000001|R");  // font 7 does not exist: the last font is copied
  const std::string body = Body(doc);
  EXPECT_NE(
      body.find(
          "<fonts count=\"5\"><font><b/><sz val=\"9\"/><name val=\"A\"/></font><font><b/><name val=\"B\"/>"
          "</font><font><b/><sz val=\"9\"/><color rgb=\"FFFF0000\"/><name val=\"A\"/></font><font><b/><color "
          "rgb=\"FFFF0000\"/><name val=\"B\"/></font><font><b/><color rgb=\"FFFF0000\"/><name val=\"B\"/></font>"),
      std::string::npos)
      << body;
  EXPECT_NE(body.find("<xf fontId=\"4\" fillId=\"2\" applyFill=\"1\" applyFont=\"1\"/>"), std::string::npos);
}

TEST(StylesTests, TheCleanerTakesOutTheWorkbooksOwnColours) {
  XmlDocument doc = Styles(
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"[Red]0.0\"/><numFmt numFmtId=\"8\" formatCode=\"0\"/></numFmts>"
      "<fonts><font><color rgb=\"FF0000FF\"/><sz val=\"11\"/></font></fonts><fills><fill><patternFill "
      "patternType=\"solid\">"
      "<fgColor rgb=\"FF00FF00\"/></patternFill></fill><fill><patternFill patternType=\"lightGray\"><fgColor "
      "theme=\"1\"/>"
      "<bgColor indexed=\"64\"/></patternFill></fill><fill><gradientFill><stop "
      "position=\"0\"/></gradientFill></fill></fills>"
      "<borders><border><left style=\"thin\"><color rgb=\"FF123456\"/></left></border></borders>"
      "<cellXfs><xf numFmtId=\"6\"/><xf numFmtId=\"8\"/><xf numFmtId=\"40\"/></cellXfs><dxfs><dxf><font><color "
      "rgb=\"1\"/>"
      "</font></dxf></dxfs>");
  StylesColorCleaner::Clean(doc);
  EXPECT_EQ(Body(doc),
            "<styleSheet xmlns=\"" + std::string(kMain) +
                "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0\"/><numFmt numFmtId=\"8\" "
                "formatCode=\"0\"/></numFmts><fonts><font><sz val=\"11\"/></font></fonts><fills><fill>"
                "<patternFill/></fill><fill><patternFill patternType=\"lightGray\"/></fill><fill><patternFill/>"
                "</fill></fills><borders><border><left style=\"thin\"/></border></borders><cellXfs><xf "
                "numFmtId=\"5\"/><xf numFmtId=\"8\"/><xf numFmtId=\"39\"/></cellXfs><dxfs><dxf><font><color "
                "rgb=\"1\"/></font></dxf></dxfs></styleSheet>");
}

TEST(StylesTests, ARootOtherThanAStyleSheetIsRefused) {
  XmlDocument doc = XmlDom::Load("<other xmlns=\"urn:x\"/>");
  try {
    StylesBuilder::EnsureMinimal(doc);
    FAIL();
  } catch (const Formats::MalformedDataException& e) {  // a damaged part, not a program fault
    EXPECT_EQ(std::string(e.what()), "styles.xml のルートが styleSheet ではありません: {urn:x}other");
  }
  XmlDocument empty;
  EXPECT_THROW(StylesBuilder{empty}, std::runtime_error);
}

}  // namespace
}  // namespace Ruvex::Excel
