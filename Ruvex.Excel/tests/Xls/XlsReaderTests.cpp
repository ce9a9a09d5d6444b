#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Ooxml/NumericText.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using namespace Xls::Testing;
using Excel::Testing::At;
using Excel::Testing::Fixture;
using Excel::Testing::ReportedTags;
using Excel::Testing::TempFolder;
using SheetPtr = ExcelReader::SheetPtr;

std::vector<SheetPtr> Read(const std::string& path, bool formulas = true, const ExcelReader::SheetFilter& only = {}) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  return ExcelReader::ReadSheets(path, formulas, std::nullopt, diagnostics, uses1904, only);
}

std::string Describe(const Core::Model::Cell& c) {
  std::ostringstream os;
  os << c.Address() << " [" << c.Content() << "] f=" << c.Formula().value_or("-") << " s=" << c.Strikes().value_or("-")
     << " c=" << c.Comment().value_or("-") << " l=" << c.Link().value_or("-") << " t=" << c.LinkTooltip().value_or("-");
  return os.str();
}

std::map<std::string, std::string> Described(const Core::Model::Sheet& sheet) {
  std::map<std::string, std::string> out;
  for (const auto& c : sheet.Cells()) out[c.Address()] = Describe(c);
  return out;
}

class XlsReaderTests : public ::testing::Test {
 protected:
  std::string File(const std::string& stream) {
    return dir_.File("book" + std::to_string(n_++) + ".xls", XlsFile(stream));
  }
  TempFolder dir_;
  int n_ = 0;
};

// LibreOffice wrote both files from one workbook: the legacy read must give
// what the package read gives, apart from what the writer does differently
// in the two formats, listed here with what the .xls holds.
TEST_F(XlsReaderTests, ReadsAsItsPackageTwin) {
  const std::map<std::pair<std::string, std::string>, std::string> forced = {
      // TRUE and FALSE are written as functions in the package, as constants in the .xls.
      {{"Values", "B1"}, "B1 [1] f=TRUE s=- c=- l=- t=-"},
      {{"Values", "B2"}, "B2 [0] f=FALSE s=- c=- l=- t=-"},
      {{"Formulas", "C8"}, "C8 [41] f=VLOOKUP(R[-6]C[-2],R[-7]C[-2]:R[-3]C[-1],2,FALSE) s=- c=- l=- t=-"},
      // The package holds 15 significant digits, the .xls the double itself.
      {{"Values", "C2"}, "C2 [45352.52083333334] f=- s=- c=- l=- t=-"},
      // A sheet range is quoted whole, as the spreadsheet application writes it.
      {{"Formulas", "C5"}, "C5 [16] f=SUM('Values:Other Sheet'!R[-4]C[-2]:R[-4]C[-2]) s=- c=- l=- t=-"},
      // LibreOffice writes whole rows into an .xls as a deleted area.
      {{"Formulas", "E1"}, "E1 [#VALUE!] f=SUM(#REF!) s=- c=- l=- t=-"},
  };
  const auto xls = Read(Fixture("legacy_twin.xls"));
  const auto xlsx = Read(Fixture("legacy_twin.xlsx"));
  ASSERT_EQ(xls.size(), xlsx.size());
  for (std::size_t i = 0; i < xls.size(); ++i) {
    EXPECT_EQ(xls[i]->Name(), xlsx[i]->Name());
    EXPECT_EQ(xls[i]->Kind(), xlsx[i]->Kind());
    auto expected = Described(*xlsx[i]);
    for (const auto& [where, text] : forced) {
      if (where.first == xls[i]->Name()) expected[where.second] = text;
    }
    EXPECT_EQ(Described(*xls[i]), expected) << xls[i]->Name();
    EXPECT_EQ(xls[i]->UncachedFormulaCells(), xlsx[i]->UncachedFormulaCells());
  }
  EXPECT_EQ(ExcelReader::ReadSheetInfos(Fixture("legacy_twin.xls")),
            ExcelReader::ReadSheetInfos(Fixture("legacy_twin.xlsx")));
  // The links themselves, a web address and file monikers among them.
  // LibreOffice read its source from a subfolder and saved both files one
  // level up, making every file link relative to there, the link into the
  // book itself included.
  const auto& values = *xls[0];
  EXPECT_EQ(At(values, "F1")->Link(), "https://example.com/page?q=1");
  EXPECT_EQ(At(values, "F2")->Link(), "source/legacy_twin.xlsx#Formulas!A1");
  EXPECT_EQ(At(values, "F3")->Link(), "source/other.xlsx");
  EXPECT_EQ(At(values, "F4")->Link(), "docs/report.xlsx#Sheet1!B2");
}

// References into another workbook, as LibreOffice writes them. Into the
// package it writes the book and its sheets; into the .xls it writes the book
// without sheet names and every reference's sheet as deleted, which reads as
// a reference to a deleted sheet. (The rendering of named external sheets is
// checked on hand-made link tables in XlsFormulaRendererTests.)
TEST_F(XlsReaderTests, ExternalReferencesAsLibreOfficeWritesThem) {
  const auto xls = Read(Fixture("legacy_external.xls"));
  const auto xlsx = Read(Fixture("legacy_external.xlsx"));
  ASSERT_EQ(xls.size(), 1u);
  ASSERT_EQ(xlsx.size(), 1u);
  const struct {
    const char* Address;
    const char* Package;
    const char* Legacy;
  } cases[] = {
      {"A1", "'..\\..\\srv\\books\\[other.xlsx]Sheet1'!RC*2", "#REF!RC*2"},
      {"B1", "SUM('..\\..\\srv\\books\\[other.xlsx]Sheet1'!RC[-1]:R[1]C)", "SUM(#REF!RC[-1]:R[1]C)"},
      {"C1", "'..\\..\\srv\\books\\[other.xlsx]Rates 2024'!R3C3+RC[-2]", "#REF!R3C3+RC[-2]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(At(*xlsx[0], c.Address)->Formula(), c.Package) << c.Address;
    EXPECT_EQ(At(*xls[0], c.Address)->Formula(), c.Legacy) << c.Address;
    EXPECT_EQ(At(*xls[0], c.Address)->Content(), At(*xlsx[0], c.Address)->Content()) << c.Address;
  }
}

// Cell values as xlrd reads them (made by the fixture script).
TEST_F(XlsReaderTests, ValuesAgreeWithXlrd) {
  for (const char* name : {"legacy_twin", "legacy_xlwt"}) {
    const auto sheets = Read(Fixture(std::string(name) + ".xls"));
    std::ifstream in(Fixture(std::string(name) + ".xlrd.tsv"));
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      for (std::string item; std::getline(ss, item, '\t');) f.push_back(item);
      if (f.size() == 4) f.emplace_back();
      ASSERT_EQ(f.size(), 5u) << line;
      std::string value;
      for (std::size_t i = 0; i < f[4].size(); ++i) {
        if (f[4][i] == '\\' && i + 1 < f[4].size()) {
          const char e = f[4][++i];
          value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          value += f[4][i];
        }
      }
      const SheetPtr* sheet = nullptr;
      for (const auto& s : sheets) {
        if (s->Name() == f[0]) sheet = &s;
      }
      ASSERT_NE(sheet, nullptr) << f[0];
      const Core::Model::Cell* cell = At(**sheet, Core::Model::A1::ToAddress(std::stoi(f[1]), std::stoi(f[2])));
      if (value.empty()) continue;  // an empty text is no content
      ASSERT_NE(cell, nullptr) << line;
      if (f[3] == "n") {
        EXPECT_EQ(NumericText::Parse(cell->Content()), std::stod(value)) << line;
      } else {
        EXPECT_EQ(cell->Content(), value) << line;
      }
      ++checked;
    }
    EXPECT_GT(checked, 10) << name;
  }
}

TEST_F(XlsReaderTests, XlwtWorkbookReadsFormulasAndRichStrikes) {
  const auto sheets = Read(Fixture("legacy_xlwt.xls"));
  ASSERT_EQ(sheets.size(), 2u);
  const auto& data = *sheets[0];
  EXPECT_EQ(At(data, "B2")->Strikes(), "0-6");
  EXPECT_EQ(At(data, "B3")->Content(), "abcdefgh");
  EXPECT_EQ(At(data, "B3")->Strikes(), "2-6");
  EXPECT_EQ(At(data, "B4")->Content(), "1");
  EXPECT_EQ(At(data, "A2")->Content(), "0.1");
  EXPECT_EQ(At(data, "C1")->Formula(), "SUM(RC[-2]:R[2]C[-2])");
  EXPECT_EQ(At(data, "C2")->Formula(), "R[-1]C[-2]*2+Second!RC[-1]");
  EXPECT_EQ(At(data, "C3")->Formula(), "IF(R[-2]C[-2]>10,\"yes\",\"no\")");
  EXPECT_EQ(At(*sheets[1], "A1")->Content(), std::string(300, 'x'));
}

TEST_F(XlsReaderTests, CellsFontsAndNumbersFollowThePackageRules) {
  const std::string sheet =
      Number(0, 0, 0.1) + Number(1, 0, -0.0) + Number(2, 0, 1e21) + Number(3, 0, 5, 1) + Label(4, 0, "caf\xE9") +
      Rec(0x0205, U16(5) + U16(0) + U16(0) + std::string{'\x07', '\x01'}) +
      Rec(0x0205, U16(6) + U16(0) + U16(0) + std::string{'\x01', '\x00'}) +
      Rec(0x027E, U16(7) + U16(0) + U16(0) + U32((123u << 2) | 0x03)) +
      Rec(0x00BD, U16(8) + U16(1) + U16(0) + U32(0x3FF00000) + U16(1) + U32(8 << 2 | 2) + U16(2)) +
      Formula(9, 0, 0, PtgRef(0, 0), 0x0002) + Formula(10, 0, 0, PtgRef(0, 0));
  const auto sheets = Read(File(Workbook({{"S", sheet}})));
  ASSERT_EQ(sheets.size(), 1u);
  const auto& s = *sheets[0];
  EXPECT_EQ(At(s, "A1")->Content(), "0.1");
  EXPECT_EQ(At(s, "A2")->Content(), "0");
  EXPECT_EQ(At(s, "A3")->Content(), "1E+21");
  // XF 1 uses font index 5: the fifth FONT record, since BIFF8 has no font 4.
  EXPECT_EQ(At(s, "A4")->Strikes(), "0-1");
  EXPECT_EQ(At(s, "A5")->Content(), "caf\xC3\xA9");
  EXPECT_EQ(At(s, "A6")->Content(), "#DIV/0!");
  EXPECT_EQ(At(s, "A7")->Content(), "1");
  EXPECT_EQ(At(s, "A8")->Content(), "1.23");
  EXPECT_EQ(At(s, "B9")->Content(), "1");
  EXPECT_EQ(At(s, "C9")->Content(), "8");
  EXPECT_EQ(At(s, "C9")->Strikes(), "0-1");
  // Calculated on load with a cached 0: no content, an uncached position, the formula kept.
  EXPECT_EQ(At(s, "A10")->Content(), "");
  EXPECT_EQ(At(s, "A10")->Formula(), "R[-9]C");
  EXPECT_EQ(s.UncachedFormulaCells(), (std::vector<Core::Model::Sheet::CellPosition>{{9, 0}}));
  EXPECT_EQ(At(s, "A11")->Content(), "0");
  // Columns past the format's 256 are damaged cells: skipped.
  for (const auto& c : s.Cells()) EXPECT_LT(c.Column(), 256) << c.Address();
}

TEST_F(XlsReaderTests, SheetListKindsAndCounts) {
  std::string s = Bof(0x0005) + BoundSheet("Work") + BoundSheet("Dialog") + BoundSheet("Macro") + BoundSheet("Chart") +
                  BoundSheet("Last") + Eof();
  s += Bof(0x0010) + WsBool(false) + Number(0, 0, 1) + Eof();
  s += Bof(0x0010) + WsBool(true) + Number(0, 0, 2) + Eof();
  s += Bof(0x0040) + Number(0, 0, 3) + Eof();
  s += Bof(0x0020) + Eof();
  s += Bof(0x0010) + WsBool(false) + Number(0, 0, 5) + Eof();
  const std::string path = File(s);
  EXPECT_EQ(ExcelReader::ReadSheetNames(path), (std::vector<std::string>{"Work", "Chart", "Last"}));
  const auto sheets = Read(path);
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[1]->Kind(), Core::Model::SheetKind::ChartSheet);
  EXPECT_EQ(At(*sheets[2], "A1")->Content(), "5");
  // One sheet by name: the others' cells are never read.
  const auto last = ExcelReader::ReadSheet(path, "Last", true);
  EXPECT_EQ(At(*last, "A1")->Content(), "5");
  try {
    ExcelReader::ReadSheet(path, "last", true);
    FAIL();
  } catch (const SheetNotFoundException& e) {
    EXPECT_EQ(e.Candidates(), (std::vector<std::string>{"Work", "Chart", "Last"}));
  }
  const auto only = Read(path, true, [](const std::string& n) { return n == "Work"; });
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(At(*only[0], "A1")->Content(), "1");

  const std::string missing = File(Bof(0x0005) + BoundSheet("A") + BoundSheet("B") + Eof() + Bof(0x0010) + Eof());
  EXPECT_THROW(ExcelReader::ReadSheetNames(missing), CorruptWorkbookException);
  EXPECT_THROW(Read(missing), CorruptWorkbookException);
}

TEST_F(XlsReaderTests, RefusalsAndDamage) {
  const std::string biff5 = dir_.File("b5.xls", XlsFile(Bof(0x0005, 0x0500) + Eof(), "Book"));
  try {
    ExcelReader::ReadSheetNames(biff5);
    FAIL();
  } catch (const UnsupportedWorkbookFormatException& e) {
    EXPECT_EQ(e.Reason(),
              Localization::Loc::Format("Excel.UnsupportedFormat", Localization::Loc::Get("Excel.FormatLabel.Biff5")));
  }
  // A text cell pointing past the shared strings.
  const std::string sst = Rec(0x00FC, U32(1) + U32(1) + U16(1) + std::string(1, '\0') + "a");
  const std::string labelSst = Rec(0x00FD, U16(0) + U16(0) + U16(0) + U32(3));
  EXPECT_THROW(Read(File(Workbook({{"S", labelSst}}, sst))), CorruptWorkbookException);
  // A FONT that does not read: a second pass over a repaired copy, reported once.
  {
    ReportedTags tags;
    const std::string broken = Rec(0x0031, U16(200) + U16(8));
    const auto sheets = Read(File(Workbook({{"S", Number(0, 0, 7, 1)}}, broken)));
    EXPECT_EQ(At(*sheets[0], "A1")->Content(), "7");
    EXPECT_EQ(tags.Tags(), (std::vector<std::string>{"Excel.Xls.RepairedRecords"}));
  }
  // Damage that cannot be repaired is a corrupt workbook, not an internal failure.
  const std::string shortNumber = Rec(0x0203, U16(0) + U16(0));
  EXPECT_THROW(Read(File(Workbook({{"S", shortNumber}}))), CorruptWorkbookException);
  // A sheet without a name.
  EXPECT_THROW(Read(File(Workbook({{"", Number(0, 0, 1)}}))), CorruptWorkbookException);
  const std::string past = Workbook({{"S", Number(0, 0, 1)}}) + U16(0x0203) + U16(900);
  EXPECT_NO_THROW(Read(File(past)));  // padding after the last EOF
  std::string truncated = Workbook({{"S", Number(0, 0, 1)}});
  truncated.resize(truncated.size() - 10);
  EXPECT_THROW(Read(File(truncated)), CorruptWorkbookException);
}

TEST_F(XlsReaderTests, CommentsLinksAndTooltips) {
  const std::string obj = Rec(0x005D, U16(0x15) + U16(0x12) + U16(0x19) + U16(3) + std::string(14, '\0') + U32(0));
  const std::string txo =
      Rec(0x01B6, U16(0x0212) + U16(0) + std::string(6, '\0') + U16(4) + U16(16) + U16(0) + U32(0)) +
      Rec(0x003C, std::string(1, '\0') + "note") + Rec(0x003C, U16(0) + U16(0) + U32(0) + U16(4) + U16(0) + U32(0));
  const std::string note = Rec(0x001C, U16(1) + U16(1) + U16(0) + U16(3) + U16(1) + std::string(1, '\0') + "A");
  const std::string url = "https://example.com/";
  std::string urlBytes;
  for (char ch : url + std::string(1, '\0')) urlBytes += std::string{ch, '\0'};
  const std::string urlMoniker = std::string("\xE0\xC9\xEA\x79\xF9\xBA\xCE\x11\x8C\x82\x00\xAA\x00\x4B\xA9\x0B", 16);
  std::string loc;
  for (char ch : std::string("Sheet1!A1") + std::string(1, '\0')) loc += std::string{ch, '\0'};
  const std::string hlink =
      Rec(0x01B8, U16(0) + U16(1) + U16(0) + U16(1) + std::string(16, '\0') + U32(2) + U32(0x01 | 0x08) + urlMoniker +
                      U32(static_cast<std::uint32_t>(urlBytes.size())) + urlBytes + U32(10) + loc);
  std::string tipText;
  for (char ch : std::string("tip") + std::string(1, '\0')) tipText += std::string{ch, '\0'};
  const std::string tooltip = Rec(0x0800, U16(0x0800) + U16(1) + U16(1) + U16(1) + U16(1) + tipText);
  const auto sheets = Read(File(Workbook({{"S", Number(0, 0, 1) + obj + txo + note + hlink + tooltip}})));
  const auto& s = *sheets[0];
  EXPECT_EQ(At(s, "B2")->Comment(), "note");
  EXPECT_EQ(At(s, "B2")->Content(), "");
  EXPECT_EQ(At(s, "A1")->Link(), "https://example.com/#Sheet1!A1");
  EXPECT_EQ(At(s, "A2")->Link(), "https://example.com/#Sheet1!A1");
  EXPECT_EQ(At(s, "B2")->LinkTooltip(), "tip");
  EXPECT_EQ(At(s, "A1")->LinkTooltip(), std::nullopt);
}

// The globals of a BIFF8 book list at least one sheet: an empty workbook
// stream, or one holding only a BOF (or globals without a BOUNDSHEET), is a
// corrupt workbook that names the stream, not a book without sheets.
TEST_F(XlsReaderTests, StreamsWithoutASheetListAreCorrupt) {
  const std::string corrupt = Localization::Loc::Format("Excel.CorruptPartXml", "Workbook");
  for (const std::string& path :
       {Fixture("legacy_empty_stream.xls"), File(Bof(0x0005)), File(Bof(0x0005) + Font(false) + Eof())}) {
    SCOPED_TRACE(path);
    for (int entry = 0; entry < 3; ++entry) {
      try {
        if (entry == 0) ExcelReader::ReadSheetNames(path);
        if (entry == 1) Read(path);
        if (entry == 2) ExcelReader::ReadSheet(path, "Data", true);
        ADD_FAILURE() << "read a book without a sheet list, entry " << entry;
      } catch (const CorruptWorkbookException& e) {
        EXPECT_EQ(e.Reason(), corrupt);
      }
    }
  }
}

// Damaged copies of a real workbook end in sheets or a workbook error, never a crash or a hang.
TEST_F(XlsReaderTests, DamagedStreamsFailCleanly) {
  std::ifstream in(Fixture("legacy_twin.xls"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto cfb = Formats::CompoundFile::Read(bytes);
  const std::string stream = cfb->ReadStream(*cfb->Find(cfb->Root(), "Workbook"));
  std::mt19937 random(34);
  for (int round = 0; round < 60; ++round) {
    std::string damaged = stream;
    const int flips = 1 + round % 8;
    for (int i = 0; i < flips; ++i) {
      damaged[random() % damaged.size()] = static_cast<char>(random());
    }
    if (round % 5 == 0) damaged.resize(random() % damaged.size());
    const std::string path = File(damaged);
    try {
      Read(path);
      ExcelReader::ReadSheetInfos(path);
      std::vector<std::string> notes;
      ExcelReader::ReadDefinedNames(path, std::nullopt, notes);
    } catch (const WorkbookFileException&) {
    }
  }
}

TEST_F(XlsReaderTests, DefinedNamesWithScopes) {
  std::vector<std::string> notes;
  const auto names = ExcelReader::ReadDefinedNames(Fixture("legacy_twin.xls"), std::nullopt, notes);
  const auto twin = ExcelReader::ReadDefinedNames(Fixture("legacy_twin.xlsx"), std::nullopt, notes);
  EXPECT_EQ(names, twin);
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(ExcelReader::ReadVbaModules(Fixture("legacy_twin.xls"), std::nullopt).empty());
  EXPECT_TRUE(ExcelReader::ReadPowerQueries(Fixture("legacy_twin.xls"), std::nullopt).empty());
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  const auto extras = ExcelReader::ReadExtras(Fixture("legacy_twin.xls"), std::nullopt, diagnostics);
  EXPECT_FALSE(extras.NamesUnreadable || extras.ModulesUnreadable || extras.QueriesUnreadable);
}

std::string NameRecord(const std::string& name, std::uint16_t sheet, const std::string& tokens,
                       std::uint16_t flags = 0) {
  return Rec(0x0018, U16(flags) + std::string(1, '\0') + std::string(1, static_cast<char>(name.size())) +
                         U16(static_cast<std::uint16_t>(tokens.size())) + U16(0) + U16(sheet) + U32(0) +
                         std::string(1, '\0') + name + tokens);
}

TEST_F(XlsReaderTests, NamesLeaveOutHiddenBuiltInAndQueryTableNames) {
  // EXTERNSHEET entry 0 is the first sheet of this book.
  const std::string links = Rec(0x01AE, U16(2) + U16(0x0401)) + Rec(0x0017, U16(1) + U16(0) + U16(0) + U16(0));
  const std::string ref3d = std::string(1, '\x3A') + U16(0) + U16(0) + U16(0);
  const std::string names = NameRecord("Total", 0, ref3d) + NameRecord("Hidden", 0, ref3d, 0x0001) +
                            NameRecord(std::string(1, '\x06'), 1, ref3d, 0x0020) + NameRecord("_xlnm.Mine", 0, ref3d) +
                            NameRecord("NoFormula", 0, "") + NameRecord("query_1", 1, ref3d) +
                            NameRecord("Query_1", 2, ref3d) + NameRecord("Lost", 9, ref3d) +
                            NameRecord("Broken", 0, std::string(1, '\x23') + U16(40) + U16(0));
  const std::string qsi = Rec(0x01AD, std::string(10, '\0') + U16(7) + std::string(1, '\0') + "QUERY_1");
  ReportedTags tags;
  std::vector<std::string> notes;
  const auto read = ExcelReader::ReadDefinedNames(
      File(Workbook({{"One", Number(0, 0, 1) + qsi}, {"Two", Number(0, 0, 2)}}, links + names)), std::nullopt, notes);
  std::vector<std::string> described;
  for (const auto& n : read) {
    described.push_back(n.QualifiedName() + "=" + n.RefersTo + (n.RefersToUnreadable ? " unreadable" : "") +
                        (n.ScopeUnreadable ? " no scope" : ""));
  }
  EXPECT_EQ(described, (std::vector<std::string>{"Total=One!$A$1", "Two!Query_1=One!$A$1", "Lost=One!$A$1 no scope",
                                                 "Broken= unreadable"}));
  EXPECT_EQ(notes, (std::vector<std::string>{"Lost"}));
  EXPECT_TRUE(tags.Tags().empty());
}

}  // namespace
}  // namespace Ruvex::Excel
