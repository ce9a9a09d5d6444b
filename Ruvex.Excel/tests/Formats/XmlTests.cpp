/*
 * Feeds literal documents to the tree loader and the element streamer and checks what comes out:
 * names, namespaces, attributes and text for good input, and the exception type for bad input.
 * Malformed documents must raise XmlParseException, while exceeding the caller's node limit raises
 * InvalidDataException.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/XmlElement.h"

namespace Ruvex::Excel::Formats {
namespace {

TEST(XmlTests, BuildsTreeWithNamespacesAttributesAndText) {
  auto root = LoadXmlTree(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<x:a xmlns:x=\"urn:x\" xmlns:r=\"urn:r\" k=\"v&amp;w\" r:id=\"rId1\">\n  <b>t&lt;1</b>\n  "
      "<b><![CDATA[<raw>]]></b>"
      "<c xml:space=\"preserve\"> </c><d> </d></x:a>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->LocalName, "a");
  EXPECT_EQ(root->NamespaceUri, "urn:x");
  EXPECT_EQ(*root->Attr("k"), "v&w");
  // Attr does not find r:id by its local name, because that attribute sits in a namespace;
  // AttrAnyNamespace does.
  EXPECT_EQ(root->Attr("id"), nullptr);
  ASSERT_NE(root->AttrAnyNamespace("id"), nullptr);
  EXPECT_EQ(root->AttrAnyNamespace("id")->NamespaceUri, "urn:r");
  auto bs = root->Children("b");
  ASSERT_EQ(bs.size(), 2u);
  EXPECT_EQ(bs[0]->Text(), "t<1");
  EXPECT_EQ(bs[1]->Text(), "<raw>");
  EXPECT_EQ(root->FirstChild("c")->Text(), " ");
  // The single blank in d is dropped, while the same blank in c survives through
  // xml:space="preserve".
  EXPECT_EQ(root->FirstChild("d")->Text(), "");
  EXPECT_EQ(root->ChildElements().size(), 4u);  // whitespace between tags dropped
}

TEST(XmlTests, RefusesDoctypesEntitiesAndMalformedInput) {
  const char* bad[] = {
      "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
      "<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\"><a/>",
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
      "<a>&undefined;</a>",
      "<a><b></a>",
      "<a/><b/>",
      "",
      "<a",
  };
  for (const char* xml : bad) {
    EXPECT_THROW(LoadXmlTree(xml), XmlParseException) << xml;
  }
}

TEST(XmlTests, StreamsMatchingElementsWithTheirSubtrees) {
  std::vector<std::string> seen;
  MemoryByteSource src("<sst><si><t>one</t></si><x><si><t>two</t><si><t>inner</t></si></si></x></sst>");
  StreamXmlElements(src, "si", [&](const XmlElement& e) { seen.push_back(e.Text()); });
  // The nested si is not reported separately: its text arrives as part of the outer one, "two"
  // followed by "inner".
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "twoinner"}));
}

TEST(XmlTests, TreeLimitsStopHugeParts) {
  std::string many = "<a>";
  for (int i = 0; i < 200; ++i) many += "<b/>";
  many += "</a>";
  XmlTreeLimits limits;
  // The document holds 201 elements, so the limit is passed about halfway through.
  limits.MaxNodes = 100;
  EXPECT_THROW(LoadXmlTree(many, limits), InvalidDataException);
  // libxml2's own depth limit guards the recursion of the tree.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  EXPECT_THROW(LoadXmlTree(deep), XmlParseException);
}

TEST(XmlTests, ReadsUtf16Documents) {
  std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\u00e9\u3042</a>";
  // The byte order mark FF FE announces little-endian, so the loop writes each unit's low byte
  // first: U+3042 becomes 42 30, and is expected back as the UTF-8 bytes E3 81 82.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(LoadXmlTree(bytes)->Text(), "\xC3\xA9\xE3\x81\x82");
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
