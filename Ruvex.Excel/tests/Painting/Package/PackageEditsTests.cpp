/*
 * Checks the small edits a package needs when parts are added: relative targets, zip attributes,
 * content types and relationships. Each test feeds in short literal XML or paths and compares the
 * result as text, so element order and the spelling of existing names count too.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Painting/Package/PackageEdits.h"

namespace Ruvex::Excel {
namespace {

// Drops the XML declaration so the expected strings can start at the root. The text must contain
// one.
std::string EditsTestBody(const std::string& xml) { return xml.substr(xml.find("?>") + 2); }

TEST(PackageEditsTests, RelativeTargetsAndCarriedAttributes) {
  struct Case {
    const char* from;
    const char* to;
    const char* target;
  } cases[] = {
      {"xl/worksheets/sheet1.xml", "xl/drawings/drawing3.xml", "../drawings/drawing3.xml"},
      {"xl/workbook.xml", "xl/styles.xml", "styles.xml"},
      {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "sheet2.xml"},
      {"workbook.xml", "xl/styles.xml", "xl/styles.xml"},
      {"a/b/c/d.xml", "a/x.xml", "../../x.xml"},
  };
  // Shared leading folders are dropped and each remaining source folder costs one "..". From
  // a/b/c/d.xml to a/x.xml, a is shared and b and c are climbed: ../../x.xml.
  for (const Case& c : cases) EXPECT_EQ(PackageEdits::RelativeTarget(c.from, c.to), c.target) << c.from;
  // The upper 16 bits hold a Unix mode. Without one, files get 0644 and directories, marked by
  // 0x10, get 0755; the low bits stay. An existing mode is kept unchanged.
  EXPECT_EQ(PackageEdits::CarriedAttributes(0), 0100644u << 16);
  EXPECT_EQ(PackageEdits::CarriedAttributes(0x20), (0100644u << 16) | 0x20);
  EXPECT_EQ(PackageEdits::CarriedAttributes(0x10), (040755u << 16) | 0x10);
  EXPECT_EQ(PackageEdits::CarriedAttributes(0600u << 16), 0600u << 16);
}

TEST(PackageEditsTests, ContentTypesGainOverridesAndTheRelsDefault) {
  const std::string types =
      "<Types xmlns=\"urn:ct\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/XL/Styles.xml\" ContentType=\"old\"/></Types>";
  Formats::StringXmlOutput out;
  // The styles override is found despite its different case: it keeps its spelling and only its
  // type changes. The unknown part is appended.
  PackageEdits::AddContentTypes(types, out, {{"xl/styles.xml", "s"}, {"xl/drawings/drawing9.xml", "d"}}, true);
  EXPECT_EQ(
      EditsTestBody(out.Bytes()),
      "<Types xmlns=\"urn:ct\"><Default Extension=\"rels\" ContentType=\"application/"
      "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/XL/Styles.xml\" ContentType=\"s\"/><Override PartName=\"/xl/drawings/drawing9.xml\" "
      "ContentType=\"d\"/></Types>");
  Formats::StringXmlOutput kept;
  // RELS already covers the extension, so no second default is added.
  PackageEdits::AddContentTypes("<Types xmlns=\"urn:ct\"><Default Extension=\"RELS\" ContentType=\"r\"/></Types>", kept,
                                {}, true);
  EXPECT_EQ(EditsTestBody(kept.Bytes()),
            "<Types xmlns=\"urn:ct\"><Default Extension=\"RELS\" ContentType=\"r\"/></Types>");
}

TEST(PackageEditsTests, TheStylesRelationshipTakesAFreeId) {
  const std::string rels =
      "<Relationships xmlns=\"urn:r\"><Relationship Id=\"rIdRuvexStyles\" Type=\"t\" Target=\"a.xml\"/>"
      "<Relationship Id=\"rIdRuvexStyles2\" Type=\"t\" Target=\"b.xml\"/></Relationships>";
  Formats::StringXmlOutput out;
  // The plain id and the one ending in 2 are taken, which leaves 3.
  PackageEdits::AddStylesRelationship(rels, out, "xl/workbook.xml", "xl/styles.xml");
  EXPECT_NE(out.Bytes().find("<Relationship Id=\"rIdRuvexStyles3\" Type=\"http://schemas.openxmlformats.org/"
                             "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>"),
            std::string::npos);
  Formats::StringXmlOutput other;
  // With no folder in common, the target is written from the package root.
  PackageEdits::AddStylesRelationship("<Relationships xmlns=\"urn:r\"/>", other, "book/workbook.xml", "xl/styles.xml");
  EXPECT_NE(other.Bytes().find("Id=\"rIdRuvexStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/styles\" Target=\"/xl/styles.xml\""),
            std::string::npos);
}

}  // namespace
}  // namespace Ruvex::Excel
