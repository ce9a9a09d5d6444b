/*
 * Checks how defined names, VBA modules and Power Query queries are read from a workbook, through
 * the single readers and through ReadExtras, which reads all three. Books come from fixtures as
 * they are, from fixtures unpacked, altered and zipped again, or from small packages built here.
 * The damaged ones show that a failure in one extra is reported and recorded for that extra alone,
 * while the others and the sheets still read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/tests/Formats/CfbTestBuilder.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Core::Model::VbaModuleKind;
using Testing::Fixture;
using Testing::MinimalPackage;
using Testing::ReportedTags;
using Testing::TempFolder;
using Testing::ZipBytes;
using Lines = std::vector<std::string>;

// The fixture's parts, with some replaced (an empty text removes the part).
std::map<std::string, std::string> FixtureParts(const std::string& name,
                                                const std::map<std::string, std::string>& changes = {}) {
  // The file is opened in binary mode, since newline translation would damage the zip on some
  // platforms, and the archive is given shared ownership of the bytes.
  auto archive = Formats::ZipArchive::FromBytes(std::make_shared<const std::string>([&] {
    std::ifstream in(Fixture(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }()));
  std::map<std::string, std::string> parts;
  for (const auto& e : archive->Entries()) parts[e.Name] = archive->ReadAll(e, 1 << 24);
  // Changes go over the fixture's own parts: a path the fixture lacks is added as a new part, and
  // removing one it lacks does nothing.
  for (const auto& [k, v] : changes) {
    if (v.empty()) {
      parts.erase(k);
    } else {
      parts[k] = v;
    }
  }
  return parts;
}

// The language is process-wide and reasons are localized, so each test runs in English and the
// earlier language is put back afterwards. The counter gives every book written in a test its own
// file name, so a later one does not overwrite an earlier one.
class BookExtrasTests : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Localization::Loc::Language();
    Localization::Loc::SetLanguage("en");
  }
  void TearDown() override { Localization::Loc::SetLanguage(saved_); }

  std::string Write(const std::map<std::string, std::string>& parts) {
    return dir_.File("book" + std::to_string(++n_) + ".xlsx", ZipBytes(parts));
  }

  std::string saved_;
  TempFolder dir_;
  int n_ = 0;
};

TEST_F(BookExtrasTests, ReadsVbaModulesSortedWithKindsAndSource) {
  const auto modules = ExcelReader::ReadVbaModules(Fixture("macros.xlsm"), std::nullopt);
  // ThisWorkbook holds nothing but attributes and is left out.
  std::vector<std::pair<std::string, VbaModuleKind>> seen;
  for (const auto& m : modules) seen.emplace_back(m.Name(), m.Kind());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, VbaModuleKind>>{{"Counter", VbaModuleKind::Class},
                                                                      {"Dialog", VbaModuleKind::Form},
                                                                      {"Module1", VbaModuleKind::Standard},
                                                                      {"Sheet1", VbaModuleKind::Document}}));
  // Indexes follow the name order checked above, so 2 is Module1. Its lines start at Option
  // Explicit, without the attribute lines that VBA stores ahead of the code, and the accented
  // letters must arrive decoded.
  EXPECT_EQ(modules[2].Lines(), (Lines{"Option Explicit", "", "' Résumé of the totals",
                                       "Public Function Total(ByVal a As Long, ByVal b As Long) As Long",
                                       "    Total = a + b", "End Function"}));
  EXPECT_EQ(modules[3].Lines(), (Lines{"Private Sub Worksheet_Change(ByVal Target As Range)",
                                       "    Me.Range(\"B1\").Value = Target.Address", "End Sub"}));
  // A class module keeps its header lines, unlike the standard and document modules above.
  EXPECT_EQ(modules[0].Lines().front(), "VERSION 1.0 CLASS");
}

TEST_F(BookExtrasTests, ReadsPowerQueriesFromTheDataMashupItem) {
  // customXml/item1.xml (a bibliography) is tried first and holds no queries.
  const auto queries = ExcelReader::ReadPowerQueries(Fixture("powerquery.xlsx"), std::nullopt);
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].Name(), "Sales");
  EXPECT_EQ(queries[0].Lines(),
            (Lines{"let", "    Source = Excel.CurrentWorkbook(){[Name=\"Sales\"]}[Content],",
                   "    Typed = Table.TransformColumnTypes(Source, {{\"Amount\", type number}})", "in", "    Typed"}));
  // In M, a name with spaces is written as a quoted identifier with inner quotes doubled; Name
  // gives the plain text.
  EXPECT_EQ(queries[1].Name(), "Monthly \"Totals\"");
  ASSERT_EQ(queries[1].Lines().size(), 1u);
  EXPECT_EQ(queries[1].Lines()[0].substr(0, 30), "let Source = Sales, Grouped = ");
}

TEST_F(BookExtrasTests, ReadExtrasReadsAllThreeWithTheirNotices) {
  ReportedTags reported;
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  const auto extras = ExcelReader::ReadExtras(Fixture("macros.xlsm"), std::nullopt, diagnostics);
  EXPECT_FALSE(extras.AnyUnreadable());
  // A list that was read but holds nothing is empty, not null. Null is kept for an extra that
  // could not be read.
  EXPECT_TRUE(extras.Names->empty());
  EXPECT_EQ(extras.Modules->size(), 4u);
  EXPECT_TRUE(extras.Queries->empty());
  EXPECT_TRUE(reported.Tags().empty());

  auto parts = MinimalPackage({{"S", ""}});
  std::string& workbook = parts["xl/workbook.xml"];
  // 11 is the length of the closing workbook tag, so the names go in just before the root closes.
  // Lost points at sheet index 7 in a book of one sheet.
  workbook.replace(workbook.find("</workbook>"), 11,
                   "<definedNames><definedName name=\"Lost\" localSheetId=\"7\">S!$A$1</definedName>"
                   "<definedName name=\"Total\">S!$B$1</definedName></definedNames></workbook>");
  const auto plain = ExcelReader::ReadExtras(Write(parts), std::nullopt, diagnostics);
  ASSERT_NE(plain.Names, nullptr);
  // Both names are kept. The one with the bad sheet index is noted as a single unreadable item,
  // while the book-level list stays empty because the names as a whole were read.
  EXPECT_EQ(plain.Names->size(), 2u);
  EXPECT_TRUE(plain.Modules->empty());
  EXPECT_TRUE(plain.Queries->empty());
  ASSERT_EQ(diagnostics.UnreadableNameItems()->size(), 1u);
  EXPECT_TRUE(diagnostics.UnreadableNameBookItems()->empty());
}

TEST_F(BookExtrasTests, EachDamagedExtraIsUnreadableOnItsOwn) {
  std::string truncatedVba;
  {
    auto parts = FixtureParts("macros.xlsm");
    // 1536 bytes is three blocks of 512, so the compound file's header survives and the damage
    // shows only when its contents are followed.
    truncatedVba = parts["xl/vbaProject.bin"].substr(0, 1536);
  }
  // The four base64 characters decode to three bytes, too few for a real container. The XML itself
  // is well-formed, so this case fails later than the cut one below, where 70 characters end
  // inside the closing tag.
  const std::string item2 = "<DataMashup xmlns=\"http://schemas.microsoft.com/DataMashup\">AAAA</DataMashup>";
  const struct {
    const char* what;
    std::map<std::string, std::string> parts;
    // True means that extra is expected to be unreadable.
    bool modules, queries;
    std::vector<std::string> tags;
  } cases[] = {
      {"VBA project cut short",
       FixtureParts("macros.xlsm", {{"xl/vbaProject.bin", truncatedVba}}),
       true,
       false,
       {"Excel.ReadMacros"}},
      {"VBA project that is no compound file",
       FixtureParts("macros.xlsm", {{"xl/vbaProject.bin", "not a cfb"}}),
       true,
       false,
       {"Excel.ReadMacros"}},
      {"DataMashup too short",
       FixtureParts("powerquery.xlsx", {{"customXml/item2.xml", item2}}),
       false,
       true,
       {"Excel.ReadQueries"}},
      {"DataMashup item not well-formed",
       FixtureParts("powerquery.xlsx", {{"customXml/item2.xml", item2.substr(0, 70)}}),
       false,
       true,
       {"Excel.ReadQueries"}},
  };
  for (const auto& c : cases) {
    // Made anew for each case and before the read, so the tags compared below belong to this book
    // alone.
    ReportedTags reported;
    BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
    const std::string path = Write(c.parts);
    const auto extras = ExcelReader::ReadExtras(path, std::nullopt, diagnostics);
    EXPECT_FALSE(extras.NamesUnreadable) << c.what;
    EXPECT_EQ(extras.ModulesUnreadable, c.modules) << c.what;
    // The flag and the pointer must agree: an unreadable extra has a null list, a readable one has
    // a list.
    EXPECT_EQ(extras.Modules == nullptr, c.modules) << c.what;
    EXPECT_EQ(extras.QueriesUnreadable, c.queries) << c.what;
    EXPECT_EQ(extras.Queries == nullptr, c.queries) << c.what;
    EXPECT_EQ(reported.Tags(), c.tags) << c.what;
    EXPECT_EQ(diagnostics.UnreadableMacroBookItems()->size(), c.modules ? 1u : 0u) << c.what;
    EXPECT_EQ(diagnostics.UnreadableQueryBookItems()->size(), c.queries ? 1u : 0u) << c.what;
    // The sheets themselves still read.
    BookReadDiagnostics sheetDiagnostics = BookReadDiagnostics::Empty();
    bool uses1904 = false;
    EXPECT_FALSE(
        ExcelReader::ReadSheets(path, false, std::nullopt, sheetDiagnostics, uses1904).front()->Cells().empty())
        << c.what;
  }
}

TEST_F(BookExtrasTests, MalformedDataMashupItemNamesThePart) {
  const std::string path = Write(
      FixtureParts("powerquery.xlsx",
                   {{"customXml/item2.xml", "<DataMashup xmlns=\"http://schemas.microsoft.com/DataMashup\">AA"}}));
  // Called directly, the reader throws where ReadExtras would report and go on. The error carries
  // the part in its reason and the book in its path.
  try {
    ExcelReader::ReadPowerQueries(path, std::nullopt);
    ADD_FAILURE() << "no failure";
  } catch (const CorruptWorkbookException& e) {
    EXPECT_NE(e.Reason().find("customXml/item2.xml"), std::string::npos) << e.Reason();
    EXPECT_EQ(e.Path(), path);
  }
}

TEST_F(BookExtrasTests, MalformedItemOfOtherSoftwareLeavesTheQueriesReadable) {
  // item1 comes first and is broken, but it is a bibliography, not a query container.
  ReportedTags reported;
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  // The start tag is never closed, so this item cannot be parsed as XML.
  const std::string path = Write(FixtureParts("powerquery.xlsx", {{"customXml/item1.xml", "<b:Sources"}}));
  const auto extras = ExcelReader::ReadExtras(path, std::nullopt, diagnostics);
  EXPECT_FALSE(extras.QueriesUnreadable);
  ASSERT_NE(extras.Queries, nullptr);
  EXPECT_EQ(extras.Queries->size(), 2u);
  EXPECT_TRUE(reported.Tags().empty());
  EXPECT_TRUE(diagnostics.UnreadableQueryBookItems()->empty());
  // The direct reader has to skip the broken item as well, rather than throw.
  EXPECT_EQ(ExcelReader::ReadPowerQueries(path, std::nullopt).size(), 2u);
}

TEST_F(BookExtrasTests, UnreadableBookMakesAllThreeUnreadable) {
  ReportedTags reported;
  using Formats::Testing::BuildCfb;
  // A compound file with the two streams of an encrypted workbook, but filled with repeated
  // letters, so no password can open it.
  const std::string path = dir_.File(
      "enc.xlsx",
      BuildCfb({{"EncryptionInfo", std::string(200, 'i')}, {"EncryptedPackage", std::string(5000, 'e')}}).Bytes);
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  const auto extras = ExcelReader::ReadExtras(path, std::string("wrong"), diagnostics);
  EXPECT_TRUE(extras.NamesUnreadable && extras.ModulesUnreadable && extras.QueriesUnreadable);
  EXPECT_EQ(extras.Names, nullptr);
  // One failure to open the book is still reported once for each extra, in the order names,
  // macros, queries.
  EXPECT_EQ(reported.Tags(), (std::vector<std::string>{"Excel.ReadNames", "Excel.ReadMacros", "Excel.ReadQueries"}));
  EXPECT_EQ(diagnostics.UnreadableNameBookItems()->size(), 1u);
  EXPECT_EQ(diagnostics.UnreadableMacroBookItems()->size(), 1u);
  EXPECT_EQ(diagnostics.UnreadableQueryBookItems()->size(), 1u);
}

TEST_F(BookExtrasTests, CustomXmlItemsAreTheItemsOnly) {
  // Folder and extension match in any case, and the file may have any name not starting with
  // itemProps. It has to sit directly in a customXml folder at the package root, which rules out
  // the _rels and xl paths.
  const struct {
    const char* path;
    bool item;
  } cases[] = {
      {"customXml/item1.xml", true},      {"CUSTOMXML/Item2.XML", true},
      {"customXml/a.xml", true},          {"customXml/itemProps1.xml", false},
      {"customXml/ITEMPROPS.xml", false}, {"customXml/_rels/item1.xml.rels", false},
      {"customXml/item1.bin", false},     {"customXml/", false},
      {"xl/customXml/item1.xml", false},  {"customXml.xml", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ExcelReader::IsCustomXmlItem(c.path), c.item) << c.path;
}

}  // namespace
}  // namespace Ruvex::Excel
