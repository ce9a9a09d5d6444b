/*
 * Pins down the one-line notation for cell formats and the style XML made from it. Parse turns the
 * text into a value that compares by content, Describe writes that value back in a fixed order,
 * and the XML methods each render one part of a style. ReportStyleRegistry gathers those parts and
 * gives equal formats the same index. Whole strings are compared, so a change in element or
 * attribute order fails here.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Excel/Report/CellFormat.h"
#include "Ruvex.Excel/Report/ReportStyleRegistry.h"

namespace Ruvex::Excel::Report {
namespace {

using Core::Common::FormatException;

TEST(CellFormatTest, ParseReadsEveryKeyAndDescribesCanonically) {
  // The tokens are shuffled and padded with blanks to show that order and spacing do not matter.
  // The exception is numFmt, which takes the rest of the text, blanks included, and so has to come
  // last.
  const auto f = CellFormat::Parse(
      "  shrinkToFit=1 bold=no color=theme0 fill=theme9~-0.5 left=double:theme0 right=thin top=hair bottom=dotted "
      "horizontal=right vertical=top wrapText=true size=9 underline strike numFmt=yyyy/m/d\\ \\ h:mm");
  // The input says bold=no: the key alone switches the flag on, and its value is ignored.
  EXPECT_TRUE(f.Bold());
  EXPECT_TRUE(f.Underline());
  EXPECT_TRUE(f.Strike());
  EXPECT_EQ(f.Color(), "theme0");
  EXPECT_EQ(f.Size(), "9");
  EXPECT_EQ(f.Fill(), "theme9~-0.5");
  EXPECT_EQ(f.Left(), "double:theme0");
  EXPECT_EQ(f.Bottom(), "dotted");
  EXPECT_EQ(f.Vertical(), "top");
  EXPECT_TRUE(f.Wrap());
  EXPECT_TRUE(f.Shrink());
  EXPECT_EQ(f.NumFmt(), "yyyy/m/d\\ \\ h:mm");
  // The order is fixed whatever the input was, and wrapText=true comes back as 1.
  EXPECT_EQ(f.Describe(),
            "bold underline strike color=theme0 size=9 fill=theme9~-0.5 left=double:theme0 right=thin top=hair "
            "bottom=dotted horizontal=right vertical=top wrapText=1 shrinkToFit=1 numFmt=yyyy/m/d\\ \\ h:mm");
  // Describe must produce text that Parse reads back to an equal format.
  EXPECT_EQ(CellFormat::Parse(f.Describe()), f);
  EXPECT_EQ(CellFormat::Parse("").Describe(), "");
  EXPECT_EQ(CellFormat::Parse(""), CellFormat());
}

TEST(CellFormatTest, EqualFormatsFromDifferentTexts) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // color=theme1 names the default and therefore equals the empty text. size=11 does not, although
  // it leads to the same font XML, because a size that was given is kept as such.
  const Case cases[] = {
      {"color=theme1", "", true},
      {"bold=anything", "bold", true},
      {"horizontal=left bold", "bold horizontal=left", true},
      {"wrapText=true", "wrapText=1", true},
      {"wrapText=True", "", true},  // only "1" or "true" wrap
      {"wrapText=yes", "", true},
      {"fill=FF0000 fill=00FF00", "fill=00FF00", true},  // the later token wins
      {"numFmt=@ bold", "", false},                      // flag words after numFmt= belong to the code
      {"size=11", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellFormat::Parse(c.a) == CellFormat::Parse(c.b), c.equal) << c.a << " | " << c.b;
  }
  EXPECT_EQ(CellFormat::Parse("numFmt=@ bold").NumFmt(), "@ bold");
  EXPECT_FALSE(CellFormat::Parse("numFmt=@ bold").Bold());
}

TEST(CellFormatTest, UnknownKeyFailsNamingTokenAndText) {
  // Uses try and catch so that the message can be checked: it must quote both the bad token and
  // the whole text. FAIL covers the case where nothing is thrown.
  try {
    CellFormat::Parse("bold Colour=red");
    FAIL();
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(), "セルの書式の記述が読めません: 'Colour=red'（bold Colour=red）");
  }
  // Keys are case-sensitive.
  EXPECT_THROW(CellFormat::Parse("Bold"), FormatException);
  EXPECT_THROW(CellFormat::Parse("bold\twrapText"), FormatException);  // tabs do not separate
}

TEST(CellFormatTest, Fragments) {
  // The default size is written out, but the default colour adds no element.
  EXPECT_EQ(CellFormat().FontXml(),
            R"(<font><sz val="11"/><name val="Yu Gothic"/><family val="2"/><scheme val="minor"/></font>)");
  // The elements keep one order however the tokens are arranged, and a six-digit colour gains FF
  // in front as its alpha value.
  EXPECT_EQ(
      CellFormat::Parse("underline strike bold size=9 color=FF0000").FontXml(),
      R"(<font><b/><strike/><u/><sz val="9"/><color rgb="FFFF0000"/><name val="Yu Gothic"/><family val="2"/><scheme val="minor"/></font>)");
  // An empty string means that the format needs no entry of its own, so the registry can leave the
  // id at 0.
  EXPECT_EQ(CellFormat().FillXml(), "");
  EXPECT_EQ(
      CellFormat::Parse("fill=theme9~0.8").FillXml(),
      R"(<fill><patternFill patternType="solid"><fgColor theme="9" tint="0.79998168889431442"/><bgColor indexed="64"/></patternFill></fill>)");
  EXPECT_EQ(
      CellFormat::Parse("fill=FFDCDC").FillXml(),
      R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFFDCDC"/><bgColor indexed="64"/></patternFill></fill>)");
  EXPECT_EQ(CellFormat().BorderXml(), "");
  // Sides that were not given still appear as empty elements, and a side without a colour gets the
  // automatic one.
  EXPECT_EQ(
      CellFormat::Parse("left=thin bottom=double:theme0").BorderXml(),
      R"(<border><left style="thin"><color auto="1"/></left><right/><top/><bottom style="double"><color theme="0"/></bottom><diagonal/></border>)");
  EXPECT_EQ(CellFormat().AlignmentXml(), R"(<alignment vertical="center"/>)");
  EXPECT_EQ(CellFormat::Parse("horizontal=centerContinuous vertical=top wrapText=1 shrinkToFit=1").AlignmentXml(),
            R"(<alignment horizontal="centerContinuous" vertical="top" wrapText="1" shrinkToFit="1"/>)");
}

TEST(CellFormatTest, ColoursAndTints) {
  struct Case {
    const char* value;
    const char* xml;
  };
  // Certain round tints are replaced by the longer numbers listed here. Others are written as
  // plain numbers, so 0.3 and 0.30 give the same text.
  const Case cases[] = {
      {"auto", R"(<color auto="1"/>)"},
      {"theme10", R"(<color theme="10"/>)"},
      {"theme9~0.6", R"(<color theme="9" tint="0.59999389629810485"/>)"},
      {"theme9~0.4", R"(<color theme="9" tint="0.39997558519241921"/>)"},
      {"theme9~-0.25", R"(<color theme="9" tint="-0.249977111117893"/>)"},
      {"theme9~-0.5", R"(<color theme="9" tint="-0.499984740745262"/>)"},
      {"theme9~0.3", R"(<color theme="9" tint="0.3"/>)"},
      {"theme9~0.30", R"(<color theme="9" tint="0.3"/>)"},
      {"indexed64", R"(<color indexed="64"/>)"},
      {"0563C1", R"(<color rgb="FF0563C1"/>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(CellFormat::ColorXml(c.value, "color"), c.xml) << c.value;
  EXPECT_THROW(CellFormat::Tint("pale"), FormatException);
}

TEST(ReportStyleRegistryTest, IndexesAreSharedAndFixedOnFirstUse) {
  // The arguments are the first free numbers: fills start at 2, custom number formats at 176 and
  // the rest at 1.
  ReportStyleRegistry r(1, 2, 1, 1, 176);
  // The all-default format gets an index of its own, with font 1.
  EXPECT_EQ(r.Index(CellFormat()), 1);
  // The list holds only the entries added here, so index 1 is at position 0.
  EXPECT_EQ(
      r.CellFormats()[0],
      R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment vertical="center"/></xf>)");
  EXPECT_EQ(r.Index(CellFormat::Parse("color=theme1")), 1);
  // size=11 is a format of its own that shares the font entry.
  EXPECT_EQ(r.Index(CellFormat::Parse("size=11")), 2);
  EXPECT_EQ(r.Fonts().size(), 1u);
  EXPECT_EQ(r.Index(CellFormat::Parse("vertical=center horizontal=right")), 3);
  EXPECT_EQ(r.Index(CellFormat::Parse("horizontal=right vertical=center")), 3);

  // Only the parts this format sets get their apply attributes. The font stays the shared entry 1,
  // and "@" maps to the built-in id 49.
  EXPECT_EQ(r.Index(CellFormat::Parse("fill=theme9~0.8 left=thin numFmt=@")), 4);
  EXPECT_EQ(
      r.CellFormats()[3],
      R"(<xf numFmtId="49" fontId="1" fillId="2" borderId="1" xfId="0" applyNumberFormat="1" applyFont="1" applyFill="1" applyBorder="1" applyAlignment="1"><alignment vertical="center"/></xf>)");
  EXPECT_TRUE(r.NumFmts().empty());  // "@" is built in

  // The extra escaped blank makes this a different code from "@", so it takes the first custom id,
  // 176, and the date code after it takes 177.
  EXPECT_EQ(r.Index(CellFormat::Parse("numFmt=@\\ ")), 5);
  EXPECT_EQ(r.Index(CellFormat::Parse("numFmt=yyyy/m/d")), 6);
  // Asking again for a known code returns its id without adding an entry, so the count below stays
  // at 2.
  EXPECT_EQ(r.NumFmtId("@\\ "), 176);
  ASSERT_EQ(r.NumFmts().size(), 2u);
  EXPECT_EQ(r.NumFmts()[1], (std::pair<std::int32_t, std::string>(177, "yyyy/m/d")));
}

}  // namespace
}  // namespace Ruvex::Excel::Report
