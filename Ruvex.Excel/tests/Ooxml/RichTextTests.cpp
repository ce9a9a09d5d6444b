/*
 * Checks that rich text gives the same text and strike ranges whichever way it is read. One table
 * of si elements feeds three paths: RichTextReader::Parse on an XML tree is held against written
 * expectations, then serves as the measure for the streamed shared strings and for inline strings
 * in worksheet cells. A new row in the table is therefore tried on all three. Joining comment text
 * is checked apart from the table.
 */
#include "Ruvex.Excel/Ooxml/RichText.h"

#include <gtest/gtest.h>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Ooxml/SharedStringTable.h"
#include "Ruvex.Excel/Ooxml/WorksheetCellStream.h"

namespace Ruvex::Excel {
namespace {

// Ranges are written start-end with the end left out, counted in UTF-16 units; nullopt means
// nothing is struck.
struct Case {
  const char* si;
  const char* text;
  std::optional<std::string> plain;   // strike ranges in a plain format
  std::optional<std::string> struck;  // ... in a struck format
};

// A run's own strike value beats the cell's; a run without one follows the cell. So ab without a
// value and cd struck give 2-4 in a plain cell and 0-4 in a struck one. An emoji counts two units,
// which puts the z after it at 2-3. Of two strike elements the first decides, and without
// xml:space the spaces around a text are cut.
const Case kCases[] = {
    {"<si><t>abc</t></si>", "abc", std::nullopt, "0-3"},
    {"<si><t></t></si>", "", std::nullopt, std::nullopt},
    {"<si><r><t>ab</t></r><r><rPr><strike/></rPr><t>cd</t></r></si>", "abcd", "2-4", "0-4"},
    {"<si><r><rPr><strike val=\"0\"/></rPr><t>ab</t></r><r><t>cd</t></r></si>", "abcd", std::nullopt, "2-4"},
    {"<si><r><rPr><b/></rPr><t>ab</t></r><r><rPr><strike val=\"false\"/></rPr><t>cd</t></r></si>", "abcd", std::nullopt,
     std::nullopt},
    {"<si><t>lead</t><r><rPr><strike val=\"1\"/></rPr><t xml:space=\"preserve\"> x </t></r><t>tail</t></si>",
     "lead x tail", "4-7", "0-11"},
    {"<si><r><t>\xF0\x9F\x98\x80</t></r><r><rPr><strike/></rPr><t>z</t></r></si>", "\xF0\x9F\x98\x80z", "2-3", "0-3"},
    {"<si><t>kana</t><rPh sb=\"0\" eb=\"1\"><t>KANA</t></rPh><phoneticPr fontId=\"1\"/></si>", "kana", std::nullopt,
     "0-4"},
    {"<si><r><rPr><strike/><strike val=\"0\"/></rPr><t> a_x0041_ </t></r></si>", "aA", "0-2", "0-2"},
    // Plain pieces before the first run count in UTF-16 units, each on its own.
    {"<si><t>\xC3\xA9</t><t>\xF0\x9F\x98\x80 </t><r><rPr><strike/></rPr><t>z</t></r><t>\xF0\x9F\x98\x80</t></si>",
     "\xC3\xA9\xF0\x9F\x98\x80z\xF0\x9F\x98\x80", "3-4", "0-6"},
};

TEST(RichTextTests, RunsDecideStrikesAndInheritTheCellFormat) {
  for (const auto& c : kCases) {
    RichText rich = RichTextReader::Parse(*Formats::LoadXmlTree(c.si));
    EXPECT_EQ(rich.Text, c.text) << c.si;
    EXPECT_EQ(rich.Effective(false).second, c.plain) << c.si;
    EXPECT_EQ(rich.Effective(true).second, c.struck) << c.si;
  }
}

// The streaming shared-string reader must agree with the element reader.
TEST(RichTextTests, StreamedSharedStringsMatchTheElementReader) {
  std::string sst = "<sst xmlns=\"urn:s\">";
  for (const auto& c : kCases) sst += c.si;
  sst += "<x><si><t>nested</t></si></x></sst>";
  Formats::MemoryByteSource source(sst);
  std::vector<RichText> streamed = SharedStringTable::Parse(source);
  ASSERT_EQ(streamed.size(), std::size(kCases) + 1);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    RichText expected = RichTextReader::Parse(*Formats::LoadXmlTree(kCases[i].si));
    EXPECT_EQ(streamed[i].Text, expected.Text) << kCases[i].si;
    // ASSERT ends the test before a null Runs on one side could be dereferenced.
    ASSERT_EQ(streamed[i].Runs == nullptr, expected.Runs == nullptr) << kCases[i].si;
    if (expected.Runs) {
      EXPECT_EQ(*streamed[i].Runs, *expected.Runs) << kCases[i].si;
    }
  }
  EXPECT_EQ(streamed.back().Text, "nested");
}

// Inline strings stream through the same rules: each case as a cell's `is`.
TEST(RichTextTests, StreamedInlineStringsMatchTheElementReader) {
  std::string sheet = "<worksheet xmlns=\"urn:s\"><sheetData><row r=\"1\">";
  std::vector<std::string> items;
  for (const auto& c : kCases) {
    std::string item = c.si;
    // Turns the outer si tags into is tags by position, which needs items that start and end with
    // exactly those tags.
    item.replace(0, 3, "<is");
    item.replace(item.size() - 5, 5, "</is>");
    items.push_back(item);
    sheet += "<c t=\"inlineStr\">" + item + "</c>";
  }
  // Only the first `is` of a cell counts, and text outside `t` does not.
  sheet += "<c t=\"inlineStr\"><is>x<t>one</t></is><is><t>two</t></is></c></row></sheetData></worksheet>";
  std::vector<RichText> streamed;
  Formats::MemoryByteSource source(sheet);
  WorksheetCellStream::Stream(
      source, "sheet1.xml",
      [&](int, int, const CellElement& cell) {
        // A failed ASSERT leaves just this callback, so the count below also catches a cell
        // without an inline string.
        ASSERT_TRUE(cell.Inline);
        streamed.push_back(*cell.Inline);
      },
      nullptr);
  ASSERT_EQ(streamed.size(), items.size() + 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    RichText expected = RichTextReader::Parse(*Formats::LoadXmlTree(items[i]));
    EXPECT_EQ(streamed[i].Text, expected.Text) << items[i];
    ASSERT_EQ(streamed[i].Runs == nullptr, expected.Runs == nullptr) << items[i];
    if (expected.Runs) {
      EXPECT_EQ(*streamed[i].Runs, *expected.Runs) << items[i];
    }
  }
  EXPECT_EQ(streamed.back().Text, "one");
}

TEST(RichTextTests, CommentText) {
  auto text = Formats::LoadXmlTree(
      "<text><r><rPr><b/></rPr><t>Author:</t></r><r><t xml:space=\"preserve\"> note</t></r>"
      "<rPh><t>x</t></rPh></text>");
  // The phonetic x inside rPh is left out, and the preserved space before note is kept.
  EXPECT_EQ(RichTextReader::ConcatText(*text), "Author: note");
}

}  // namespace
}  // namespace Ruvex::Excel
