/*
 * Checks the helpers that find parts in an OOXML package and interpret their XML. Each test that
 * needs a package builds a small zip archive in memory through Archive, so no files are involved.
 * The tests follow the way to a part, from its name through the relationships to its target, and
 * then cover text values, row numbers and the strict form of the namespaces. Relationships are
 * cached per archive and returned by reference, so an archive has to outlive the references taken
 * from it.
 */
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

#include <gtest/gtest.h>

#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

// The map sorts its keys by byte, so "Z/x.xml" is stored before "z/X.xml". The lookup test relies
// on that order.
std::unique_ptr<ZipArchive> Archive(const std::map<std::string, std::string>& parts) {
  // Written in the given (sorted) order.
  return ZipArchive::FromBytes(std::make_shared<std::string>(Testing::ZipBytes(parts)));
}

TEST(OoxmlPartsTests, PartLookupForgivesCaseAndEscapes) {
  auto zip =
      Archive({{"xl/worksheets/sheet1.xml", "<a/>"}, {"xl/my sheet.xml", "<b/>"}, {"Z/x.xml", "1"}, {"z/X.xml", "2"}});
  EXPECT_EQ(OoxmlParts::GetPart(*zip, "xl/Worksheets/Sheet1.xml")->Name, "xl/worksheets/sheet1.xml");
  // The percent escape is decoded before the names are compared.
  EXPECT_EQ(OoxmlParts::GetPart(*zip, "xl/my%20sheet.xml")->Name, "xl/my sheet.xml");
  EXPECT_EQ(OoxmlParts::GetPart(*zip, "z/x.xml")->Name, "Z/x.xml");  // the first in archive order
  EXPECT_EQ(OoxmlParts::GetPart(*zip, "xl/none.xml"), nullptr);
  // Gives the name as the archive spells it, whatever case was asked for.
  EXPECT_EQ(OoxmlParts::StoredName(*zip, "XL/MY SHEET.XML"), "xl/my sheet.xml");
}

TEST(OoxmlPartsTests, RelationshipPathsAndTargets) {
  EXPECT_EQ(OoxmlParts::RelsPathFor("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  // An empty source stands for the package itself, whose relationships are in the root _rels
  // folder.
  EXPECT_EQ(OoxmlParts::RelsPathFor(""), "_rels/.rels");
  // A target is resolved against the folder of its source, or against the root if it starts with a
  // slash. Steps above the root are ignored, so three of them from xl/a.xml still give x.xml.
  // Single dots and doubled slashes disappear.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"xl/worksheets/sheet1.xml", "../drawings/drawing1.xml", "xl/drawings/drawing1.xml"},
      {"xl/worksheets/sheet1.xml", "/xl/media/image1.png", "xl/media/image1.png"},
      {"xl/a.xml", "../../../x.xml", "x.xml"},
      {"xl/workbook.xml", "./worksheets//sheet2.xml", "xl/worksheets/sheet2.xml"},
      {"", "xl/workbook.xml", "xl/workbook.xml"},
  };
  for (const auto& [source, target, part] : cases) EXPECT_EQ(OoxmlParts::ResolvePartPath(source, target), part);

  auto zip =
      Archive({{"xl/_rels/workbook.xml.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"a\" Target=\"one.xml\" Type=\"t1\"/><Relationship Id=\"b\" Target=\"two.xml\"/>"
                "<Relationship Id=\"a\" Target=\"three.xml\" Type=\"t3\"/><Relationship Target=\"no-id.xml\"/>"
                "</Relationships>"}});
  const Relationships& rels = OoxmlParts::ReadRelationships(*zip, "xl/workbook.xml");
  // Four elements leave two entries: the second "a" replaces the first, and the one without an Id
  // is skipped.
  ASSERT_EQ(rels.InOrder().size(), 2u);
  EXPECT_EQ(rels.InOrder()[0].first, "a");
  // The repeated id keeps its first position in the order but takes the target and type of the
  // last element.
  EXPECT_EQ(rels.InOrder()[0].second.Target, "three.xml");
  EXPECT_EQ(rels.InOrder()[0].second.Type, "t3");
  // A missing Type is kept as an absent value and does not drop the relationship.
  EXPECT_EQ(rels.Find("b")->Type, std::nullopt);
  EXPECT_TRUE(OoxmlParts::IsRelType("http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet", "worksheet"));
  EXPECT_TRUE(OoxmlParts::IsRelType("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
                                    "worksheet"));
  // The last part of the type must match as a whole, so "worksheets" is not taken for "worksheet".
  EXPECT_FALSE(OoxmlParts::IsRelType("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheets",
                                     "worksheet"));
}

// Comments, links, objects, charts and tables all ask for a sheet's
// relationships: the part is parsed once per archive and shared.
TEST(OoxmlPartsTests, RelationshipsAreParsedOncePerArchive) {
  std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (int i = 0; i < 1000; ++i) {
    rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Target=\"https://example.com/" + std::to_string(i) +
            "?a=1&amp;b=2\" TargetMode=\"External\" Type=\"h\"/>";
  }
  rels += "</Relationships>";
  auto zip = Archive({{"xl/worksheets/_rels/sheet1.xml.rels", rels}});
  const Relationships& first = OoxmlParts::ReadRelationships(*zip, "xl/worksheets/sheet1.xml");
  // Comparing addresses, not contents, proves that no second parse took place.
  EXPECT_EQ(&OoxmlParts::ReadRelationships(*zip, "xl/worksheets/sheet1.xml"), &first);
  // A source spelled in another case must find the same cached object.
  EXPECT_EQ(&OoxmlParts::ReadRelationships(*zip, "xl/Worksheets/Sheet1.xml"), &first);
  ASSERT_EQ(first.InOrder().size(), 1000u);
  // The stored &amp; comes back as a plain ampersand.
  EXPECT_EQ(first.Find("rId999")->Target, "https://example.com/999?a=1&b=2");
  // Another archive of the same parts has its own.
  auto other = Archive({{"xl/worksheets/_rels/sheet1.xml.rels", rels}});
  EXPECT_NE(&OoxmlParts::ReadRelationships(*other, "xl/worksheets/sheet1.xml"), &first);
  // A missing relationships part gives an empty set, not an error.
  EXPECT_TRUE(OoxmlParts::ReadRelationships(*zip, "xl/worksheets/sheet2.xml").Empty());
}

TEST(OoxmlPartsTests, TextValueAndEscapes) {
  auto root = Formats::LoadXmlTree(
      "<r xmlns:x=\"urn:x\"><t> a </t><p xml:space=\"preserve\"><t> a </t><q xml:space=\"default\"><t> a </t></q></p>"
      "<t>b\xC2\xA0</t><t>\xC2\xA0 c</t><t>_x000D__x000A_</t></r>");
  // In document order, so index 2 is the t inside q, and the last three are the ones after p.
  auto ts = root->Descendants("t");
  EXPECT_EQ(OoxmlParts::TextValue(*ts[0], false), "a");
  // The t takes xml:space="preserve" from its parent p.
  EXPECT_EQ(OoxmlParts::TextValue(*ts[1], false), " a ");
  // The nearest xml:space wins: q sets it back to default inside p, so the spaces are trimmed
  // again.
  EXPECT_EQ(OoxmlParts::TextValue(*ts[2], false), "a");
  EXPECT_EQ(OoxmlParts::TextValue(*ts[3], false), "b\xC2\xA0");  // a no-break space is not trimmed
  EXPECT_EQ(OoxmlParts::TextValue(*ts[4], false), "\xC2\xA0 c");
  // The decoded CR and LF are whitespace but survive, so trimming must not be applied to the
  // decoded text.
  EXPECT_EQ(OoxmlParts::TextValue(*ts[5], true), "\r\n");
  // An escape needs a small x and exactly four hex digits. _x005F_ stands for an underscore, and
  // the result is not decoded a second time, so "_x005F_x0041_" gives "_x0041_" and not "A". D83D
  // and DE00 are a surrogate pair and join to U+1F600, which takes four bytes in UTF-8.
  const std::pair<const char*, const char*> escapes[] = {
      {"_X000D_", "_X000D_"},       {"_x00G1_", "_x00G1_"}, {"_x41_", "_x41_"},
      {"_x005F_x0041_", "_x0041_"}, {"a_x0009_b", "a\tb"},  {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},
      {"plain", "plain"},
  };
  for (const auto& [in, out] : escapes) EXPECT_EQ(OoxmlParts::DecodeEscapes(in), out) << in;
}

TEST(OoxmlPartsTests, RowIndexes) {
  const std::string five = "5", bad = "x", zero = "0", spaced = " 7 ";
  // Row numbers in the file count from 1 and the result from 0, so "5" gives 4. The second
  // argument is the previous index.
  EXPECT_EQ(OoxmlParts::NextIndex(&five, -1), 4);
  EXPECT_EQ(OoxmlParts::NextIndex(nullptr, 4), 5);
  EXPECT_EQ(OoxmlParts::NextIndex(&bad, 4), 5);
  // Rows start at 1, so 0 is treated like a missing number, and the row follows the previous one.
  EXPECT_EQ(OoxmlParts::NextIndex(&zero, 4), 5);
  EXPECT_EQ(OoxmlParts::NextIndex(&spaced, 0), 6);
  // The index stops at MaxRows, so a long run of rows without numbers cannot push it further.
  EXPECT_EQ(OoxmlParts::NextIndex(nullptr, OoxmlParts::MaxRows), OoxmlParts::MaxRows);
}

TEST(OoxmlPartsTests, StrictNamesReadAsTransitional) {
  const std::pair<const char*, const char*> names[] = {
      {"spreadsheetml/main", "spreadsheetml/2006/main"},
      {"drawingml/chart", "drawingml/2006/chart"},
      {"drawingml/spreadsheetDrawing", "drawingml/2006/spreadsheetDrawing"},
      {"officeDocument/relationships", "officeDocument/2006/relationships"},
  };
  // The year goes in after the first segment: drawingml/chart becomes drawingml/2006/chart.
  for (const auto& [strict, transitional] : names) {
    EXPECT_EQ(StrictNamespaces::ToTransitional(std::string(OoxmlParts::StrictBase) + strict),
              std::string(OoxmlParts::TransitionalBase) + transitional);
  }
  // With no further segment there is no place for the year, so the result is absent, as for a
  // foreign namespace.
  EXPECT_EQ(StrictNamespaces::ToTransitional(std::string(OoxmlParts::StrictBase) + "nochange"), std::nullopt);
  EXPECT_EQ(StrictNamespaces::ToTransitional("urn:other"), std::nullopt);

  const std::string s = std::string(OoxmlParts::StrictBase);
  // The strict base is used for element namespaces, for the prefix of an attribute and inside the
  // uri attribute's value, because the loader has to translate all three.
  auto zip = Archive({{"xl/charts/chart1.xml", "<c:chartSpace xmlns:c=\"" + s + "drawingml/chart\" xmlns:a=\"" + s +
                                                   "drawingml/main\" xmlns:r=\"" + s +
                                                   "officeDocument/relationships\"><a:graphicData uri=\"" + s +
                                                   "drawingml/chart\"><c:chart r:id=\"x\"/>"
                                                   "</a:graphicData></c:chartSpace>"},
                      {"xl/t.xml", "<a xmlns=\"urn:plain\"><b/></a>"}});
  auto chart = StrictNamespaces::LoadXml(*zip, "xl/charts/chart1.xml");
  EXPECT_EQ(chart->NamespaceUri, std::string(OoxmlParts::TransitionalBase) + "drawingml/2006/chart");
  const XmlElement* data = chart->FirstChild("graphicData");
  EXPECT_EQ(*data->Attr("uri"), std::string(OoxmlParts::TransitionalBase) + "drawingml/2006/chart");
  const XmlElement* c = data->FirstChild("chart");
  // The attribute was written with the strict relationships namespace and is found under the
  // transitional one, so readers need only one lookup.
  EXPECT_NE(c->Attr("id", OoxmlParts::RelationshipsNamespace), nullptr);
  auto plain = StrictNamespaces::LoadXml(*zip, "xl/t.xml");
  EXPECT_EQ(plain->NamespaceUri, "urn:plain");
}

}  // namespace
}  // namespace Ruvex::Excel
