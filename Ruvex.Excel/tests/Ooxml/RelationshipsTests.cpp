// Relationship parts as writers really leave them: entities and character
// references, absent and empty attributes, namespaced look-alikes, ids seen
// twice, elements nested or prefixed; and parts large enough to grow every
// table, against a plain model of the rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

using OptText = std::optional<std::string>;
// Id, target, type of one relationship, as plain texts.
using Row = std::tuple<std::string, std::string, OptText>;

constexpr const char* kOpen = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";

// Copies the texts into strings of the row's own. A missing Type stays nullopt and so differs from
// an empty one, which becomes an empty text.
template <class Rel>
Row RowOf(std::string_view id, const Rel& rel) {
  return {std::string(id), std::string(rel.Target), rel.Type ? OptText(std::string(*rel.Type)) : std::nullopt};
}

std::vector<Row> RowsOf(const Relationships& rels) {
  std::vector<Row> rows;
  for (const auto& [id, rel] : rels.InOrder()) rows.push_back(RowOf(id, rel));
  return rows;
}

// The entry must sit in _rels beside the sheet, under the sheet's name plus .rels, since Read asks
// by the sheet's path.
std::unique_ptr<ZipArchive> SheetRels(const std::string& part) {
  return ZipArchive::FromBytes(
      std::make_shared<std::string>(Testing::ZipBytes({{"xl/worksheets/_rels/sheet1.xml.rels", part}})));
}

// The tests keep the archive in a local for as long as they use the returned reference.
const Relationships& Read(const ZipArchive& zip) {
  return OoxmlParts::ReadRelationships(zip, "xl/worksheets/sheet1.xml");
}

struct PartCase {
  const char* name;
  std::string body;  // inside the root element
  // Expected in the order ids are first seen, with the values of the last element for each id.
  std::vector<Row> rows;
};

TEST(RelationshipsTests, OddButValidPartsReadAsWritten) {
  const std::string t = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // Id and Target must both be there, though either may be empty; Type may be missing. Attributes
  // with a prefix do not count, while a prefixed Relationship element does. In values a raw tab or
  // line feed turns into a space, but a character reference to a tab stays a tab. When an id comes
  // again, the last element replaces the whole entry: a ends with target 5 and no type, not with
  // the t3 before it.
  const PartCase cases[] = {
      {"external and internal",
       "<Relationship Id=\"rId1\" Type=\"" + t +
           "hyperlink\" Target=\"https://example.com/\" "
           "TargetMode=\"External\"/><Relationship Id=\"rId2\" Type=\"" +
           t +
           "drawing\" "
           "Target=\"../drawings/drawing1.xml\"/>",
       {{"rId1", "https://example.com/", t + "hyperlink"}, {"rId2", "../drawings/drawing1.xml", t + "drawing"}}},
      {"entities and character references",
       "<Relationship Id=\"r&amp;1\" Target=\"a?x=1&amp;y=&lt;2&gt;&#38;&#x41;&quot;&apos;\" Type=\"t&#38;u\"/>",
       {{"r&1", "a?x=1&y=<2>&A\"'", "t&u"}}},
      {"white space in values",
       "<Relationship Id=\" a \" Target=\"x&#9;y\tz\n.xml\" Type=\"t\"/>",
       {{" a ", "x\ty z .xml", "t"}}},
      {"absent and empty attributes",
       "<Relationship Id=\"a\" Target=\"t.xml\"/><Relationship Id=\"\" Target=\"\" Type=\"\"/>"
       "<Relationship Target=\"no-id.xml\" Type=\"t\"/><Relationship Id=\"no-target\" Type=\"t\"/>",
       {{"a", "t.xml", std::nullopt}, {"", "", ""}}},
      {"namespaced look-alikes",
       "<Relationship xmlns:x=\"urn:x\" x:Id=\"no\" Id=\"yes\" Target=\"t.xml\" x:Type=\"no\"/>"
       "<Relationship xmlns:x=\"urn:x\" x:Id=\"alone\" x:Target=\"t.xml\"/>",
       {{"yes", "t.xml", std::nullopt}}},
      {"ids seen again keep their place",
       "<Relationship Id=\"a\" Target=\"1\" Type=\"t1\"/><Relationship Id=\"b\" Target=\"2\" Type=\"t2\"/>"
       "<Relationship Id=\"a\" Target=\"3\" Type=\"t3\"/><Relationship Id=\"c\" Target=\"4\"/>"
       "<Relationship Id=\"a\" Target=\"5\"/><Relationship Id=\"A\" Target=\"6\" Type=\"t6\"/>",
       {{"a", "5", std::nullopt}, {"b", "2", "t2"}, {"c", "4", std::nullopt}, {"A", "6", "t6"}}},
      {"any depth, any namespace, exact local name",
       "<Group><Relationship Id=\"deep\" Target=\"d.xml\"/></Group>"
       "<p:Relationship xmlns:p=\"urn:p\" Id=\"prefixed\" Target=\"p.xml\"/>"
       "<relationship Id=\"lower\" Target=\"l.xml\"/><Relationships Id=\"plural\" Target=\"s.xml\"/>",
       {{"deep", "d.xml", std::nullopt}, {"prefixed", "p.xml", std::nullopt}}},
      {"texts beyond ASCII",
       "<Relationship Id=\"\xE9\x8C\xB2"
       "1\" Target=\"\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.xml\"/>",
       {{"\xE9\x8C\xB2"
         "1",
         "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.xml", std::nullopt}}},
      {"none", "", {}},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto zip = SheetRels(std::string(kOpen) + c.body + "</Relationships>");
    const Relationships& rels = Read(*zip);
    EXPECT_EQ(RowsOf(rels), c.rows);
    EXPECT_EQ(rels.Empty(), c.rows.empty());
    for (const Row& row : c.rows) {
      const auto* found = rels.Find(std::get<0>(row));
      ASSERT_NE(found, nullptr) << std::get<0>(row);
      EXPECT_EQ(RowOf(std::get<0>(row), *found), row);
    }
  }
  // Index 5 is the case with ids seen again; a case put in before it would shift the index. The
  // texts tried are near misses: B differs from b by case, and " a" has a space in front.
  auto zip = SheetRels(std::string(kOpen) + cases[5].body + "</Relationships>");
  for (const char* absent : {"d", "aa", "B", " a", "rId1"}) EXPECT_EQ(Read(*zip).Find(absent), nullptr) << absent;
}

// Thousands of relationships, ids often seen again, types of many kinds and
// texts of every length: the part reads as the plain rule says, and every id
// is found (and no other).
TEST(RelationshipsTests, LargePartsMatchThePlainRule) {
  // The seed fixes the generator's numbers, but the distribution and the shuffle may turn them
  // into other values on another standard library.
  std::mt19937 random(54);
  for (const int count : {1, 17, 3000, 40000}) {
    SCOPED_TRACE(count);
    std::string part = kOpen;
    // Together with latest this is the plain rule: order takes an id when it is first seen, latest
    // is overwritten each time.
    std::vector<std::string> order;
    std::map<std::string, std::pair<std::string, OptText>> latest;
    std::uniform_int_distribution<int> pick(0, 99);
    for (int i = 0; i < count; ++i) {
      // About one in ten elements takes an id already used. The first cannot, as order is still
      // empty and the modulo below would be by zero.
      const bool again = !order.empty() && pick(random) < 10;
      // A pick reaches at most 99, so repeats come from the first hundred ids. New ids hold their
      // index, which makes them unique: index 12 with two letters gives rId12xx.
      const std::string id =
          again ? order[static_cast<std::size_t>(pick(random)) % order.size()]
                : "rId" + std::to_string(i) + std::string(static_cast<std::size_t>(pick(random) % 3), 'x');
      const std::string target = "https://example.com/" + std::string(static_cast<std::size_t>(pick(random)), 'p') +
                                 std::to_string(i) + (pick(random) < 5 ? "&amp;q" : "");
      // Kind 0 leaves the Type out, so 39 different type texts remain.
      const int kind = pick(random) % 40;
      const OptText type = kind == 0 ? std::nullopt : OptText("urn:type/" + std::to_string(kind));
      part +=
          "<Relationship Id=\"" + id + "\" Target=\"" + target + "\"" + (type ? " Type=\"" + *type + "\"" : "") + "/>";
      if (!latest.contains(id)) order.push_back(id);
      // The part holds the escaped target, the model the decoded one. At most one escaped
      // ampersand is added to a target, so one replacement is enough.
      std::string decoded = target;
      if (auto at = decoded.find("&amp;"); at != std::string::npos) decoded.replace(at, 5, "&");
      latest[id] = {decoded, type};
    }
    part += "</Relationships>";
    std::vector<Row> expected;
    for (const std::string& id : order) expected.emplace_back(id, latest[id].first, latest[id].second);

    auto zip = SheetRels(part);
    const Relationships& rels = Read(*zip);
    ASSERT_EQ(RowsOf(rels), expected);
    for (const Row& row : expected) {
      const auto* found = rels.Find(std::get<0>(row));
      ASSERT_NE(found, nullptr) << std::get<0>(row);
      EXPECT_EQ(RowOf(std::get<0>(row), *found), row);
    }
    // Out of order, as a sheet whose links name them in any order.
    std::vector<Row> shuffled = expected;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const Row& row : shuffled) {
      const auto* found = rels.Find(std::get<0>(row));
      ASSERT_NE(found, nullptr) << std::get<0>(row);
      EXPECT_EQ(RowOf(std::get<0>(row), *found), row);
      // Made ids end in a digit or an x, so one with y added cannot exist.
      EXPECT_EQ(rels.Find(std::get<0>(row) + "y"), nullptr);
    }
    // Two more ids that were not made: one without a number, and one with the first unused number,
    // as indexes end at count - 1.
    EXPECT_EQ(rels.Find("rId"), nullptr);
    EXPECT_EQ(rels.Find("rId" + std::to_string(count)), nullptr);
  }
}

}  // namespace
}  // namespace Ruvex::Excel
