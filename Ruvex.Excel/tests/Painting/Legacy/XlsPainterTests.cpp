// Painted legacy copies read back by python3-xlrd (formatting_info=True) and
// converted by LibreOffice: the planned cells, rows and columns show the
// plan's colours, nothing else is filled, tabs are coloured, and the values
// stay those of the source.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;
using Core::Model::A1;

constexpr const char* kFills =
    "import sys, xlrd\n"
    "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
    "rgb = lambda i: '%02X%02X%02X' % b.colour_map[i] if b.colour_map.get(i) else str(i)\n"
    "for s in b.sheets():\n"
    "  for r in range(s.nrows):\n"
    "    for c in range(s.ncols):\n"
    "      bg = b.xf_list[s.cell_xf_index(r, c)].background\n"
    "      if bg.fill_pattern == 1: print(s.name, xlrd.cellname(r, c), 'solid', rgb(bg.pattern_colour_index), "
    "sep='\\t')\n"
    "      elif bg.fill_pattern: print(s.name, xlrd.cellname(r, c), 'dots', rgb(bg.background_colour_index), "
    "sep='\\t')\n";

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.insert(line);
  return out;
}

std::string RunXlrd(const char* script, const std::string& path, const TempFolder& folder) {
  auto read = RunProgram({"/usr/bin/python3", "-c", script, path}, folder.path / "xlrd.log");
  if (!read || read->ExitCode != 0) ADD_FAILURE() << (read ? read->Output : "python3 did not start");
  return read ? read->Output : std::string();
}

std::map<std::string, std::string> Values(const std::string& path) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  std::map<std::string, std::string> out;
  for (const auto& sheet : ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, uses1904, {}))
    for (const auto& c : sheet->Cells()) out[sheet->Name() + "!" + c.Address()] = c.Content();
  return out;
}

// LibreOffice converts the painted copy and its source to .xlsx in one run;
// the converted copy must hold the converted source's values.
void ExpectLibreOfficeReadsTheSameValues(const TempFolder& folder, const std::string& painted,
                                         const std::string& source) {
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  const std::filesystem::path plain = folder.path / "source.xls";
  std::filesystem::copy_file(source, plain);
  const std::string profile = "file://" + (folder.path / "profile").string();
  auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                               "xlsx", "--outdir", folder.path.string(), painted, plain.string()},
                              folder.path / "soffice.log");
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->ExitCode, 0) << converted->Output;
  const std::filesystem::path copy = std::filesystem::path(painted).replace_extension(".xlsx");
  ASSERT_TRUE(std::filesystem::exists(copy)) << converted->Output;
  EXPECT_EQ(Values(copy.string()), Values((folder.path / "source.xlsx").string()));
}

TEST(XlsPainterTests, TwoWayPlanPaintsExactlyThePlannedCells) {
  const std::string source = Excel::Testing::Fixture("legacy_twin.xls");
  TempFolder folder;
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->DiffCellAddresses = Texts({"A1", "F12"});
  plan->MovedRows = Indexes({4});
  plan->RedundantColumns = Indexes({2});
  plan->UnknownCellAddresses = Texts({"B2", "E7", "A1"});
  plan->DiffCommentAddresses = Texts({"E1"});  // E2's comment has no difference
  plan->HasDiff = true;
  auto redundant = std::make_shared<SheetPaintPlan>();
  redundant->IsRedundantSheet = true;
  const SheetPlans plans = PlansOf({{"Values", plan}, {"Formulas", redundant}});
  const PaintViewSpec view = PaintViewSpec::Reset({"Formulas"});

  auto src = WorkbookCrypto::TryOpenLegacyXls(source, std::nullopt);
  ASSERT_TRUE(src);
  const XlsPainter::Copy copy =
      XlsPainter::Paint(*src, {plans, PaintColors::Default(), view, PaintRevealSpec::Tidy(), true});
  const std::string painted = (folder.path / "painted.xls").string();
  XlsPainter::Save(copy.Bytes, painted);
  EXPECT_THROW(XlsPainter::Save(copy.Bytes, painted), std::system_error);  // never over an existing file
  EXPECT_EQ(copy.Outcome.ActiveSheet, "Formulas");
  EXPECT_FALSE(copy.Outcome.StylesReduced);
  // The chart sheet's chart is painted; only the legend is left out.
  EXPECT_EQ(std::find(copy.Outcome.Unpainted->begin(), copy.Outcome.Unpainted->end(),
                      UnpaintedElement{"Chart", "Log.UnpaintedItem.Chart"}),
            copy.Outcome.Unpainted->end());

  // Expected fills: xlrd shows a band's own style on every cell of the grid
  // (12 rows once F12 is there, 6 columns) that has no record of its own.
  std::map<std::string, std::string> expected;
  auto put = [&](int r, int c, const std::string& what) { expected[A1::ToAddress(r, c)] = what; };
  for (int c = 0; c < 6; ++c) put(4, c, "solid\t99CCFF");
  for (int r = 0; r < 12; ++r) put(r, 2, "solid\tFF8080");
  put(4, 2, "solid\tFF8080");
  put(0, 0, "dots\tFFFF00");
  put(11, 5, "solid\tFFFF00");
  put(1, 1, "dots\tFFFFFF");
  put(6, 4, "dots\tFFFFFF");
  std::set<std::string> lines;
  for (const auto& [address, what] : expected) lines.insert("Values\t" + address + "\t" + what);

  EXPECT_EQ(Lines(RunXlrd(kFills, painted, folder)), lines);

  // Tabs: the differing sheet, the redundant one, none on the sheet without a plan.
  auto back = Xls::XlsBook::Read(*Formats::CompoundFile::Read(ReadText(painted)));
  auto tab = [&](const std::string& sheet) -> int {
    for (const auto& r : back.SheetRecords(*back.SheetIndex(sheet)))
      if (r.Sid == Xls::Sid::SheetExt) return static_cast<int>(Formats::LoadU32(r.Body, 16) & 0x7F);
    return 0x7F;
  };
  EXPECT_EQ(tab("Values"), 13);
  EXPECT_EQ(tab("Formulas"), 29);
  EXPECT_EQ(tab("Other Sheet"), 0x7F);

  // The differing cell's comment is shown, the other hidden.
  const char* notes =
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_name('Values')\n"
      "print(sorted((xlrd.cellname(*k), n.show) for k, n in s.cell_note_map.items()))\n";
  EXPECT_EQ(RunXlrd(notes, painted, folder), "[('E1', 1), ('E2', 0)]\n");

  // LibreOffice opens the copy and converts it; its values are the source's,
  // and the shown comment carries the difference colour.
  ExpectLibreOfficeReadsTheSameValues(folder, painted, source);
  std::string vml;
  for (const auto& [name, part] : ReadPackage((folder.path / "painted.xlsx").string()).Parts)
    if (name.find("vmlDrawing") != std::string::npos) vml += part;
  // LibreOffice names the colour; one comment stays visible.
  EXPECT_NE(vml.find("fillcolor=\"yellow\""), std::string::npos) << vml;
  EXPECT_NE(vml.find("<x:Visible/>"), std::string::npos) << vml;
  EXPECT_EQ(vml.find("<x:Visible/>"), vml.rfind("<x:Visible/>")) << vml;
}

PaintOutcome PaintToFile(const std::string& source, const SheetPlans& plans, const std::string& painted) {
  auto src = WorkbookCrypto::TryOpenLegacyXls(source, std::nullopt);
  const XlsPainter::Copy copy = XlsPainter::Paint(
      *src, {plans, PaintColors::Default(), PaintViewSpec::Default(), PaintRevealSpec::None(), false});
  XlsPainter::Save(copy.Bytes, painted);
  return copy.Outcome;
}

// 3,921 styles that differ only in colours: the first pass runs out of room
// and reduces, the second merges the neutralised styles and paints in full.
TEST(XlsPainterTests, CrowdedBookIsPaintedAgainWithMergedStyles) {
  TempFolder folder;
  std::unordered_set<std::string, TextHash, std::equal_to<>> all;
  for (int r = 0; r < 196; ++r)
    for (int c = 0; c < 20 && r * 20 + c < 3904; ++c) all.insert(A1::ToAddress(r, c));
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->DiffCellAddresses = TextSet(all);
  plan->HasDiff = true;
  const std::string painted = (folder.path / "painted.xls").string();
  const PaintOutcome outcome =
      PaintToFile(Excel::Testing::Fixture("legacy_crowded.xls"), PlansOf({{"Crowded", plan}}), painted);
  EXPECT_FALSE(outcome.StylesReduced);

  const char* script =
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
      "s = b.sheet_by_index(0)\n"
      "fills = set()\n"
      "for r in range(s.nrows):\n"
      "  for c in range(s.ncols):\n"
      "    if s.cell_type(r, c) == xlrd.XL_CELL_EMPTY: continue\n"
      "    bg = b.xf_list[s.cell_xf_index(r, c)].background\n"
      "    fills.add((bg.fill_pattern, b.colour_map[bg.pattern_colour_index]))\n"
      "print(len(b.xf_list) < 100, sorted(fills))\n";
  EXPECT_EQ(RunXlrd(script, painted, folder), "True [(1, (255, 255, 0))]\n");
}

// 4,000 distinct styles, all in use: no room even after merging.
TEST(XlsPainterTests, FullBookIsRefusedWithTooManyStyles) {
  using namespace Xls::Testing;
  std::string globals = Bof(0x0005);
  for (int i = 0; i < 4; ++i) globals += Font(false);
  std::string sheet = Bof(0x0010);
  for (int k = 0; k < 4000; ++k) {
    std::string xf = Xls::XlsXf::Default();
    Xls::XlsXf::SetFormat(xf, static_cast<std::uint16_t>(200 + k));  // formats without colours, all apart
    globals += Rec(0x00E0, xf);
    sheet += Number(k / 200, k % 200, 1.0, static_cast<std::uint16_t>(k));
  }
  globals += BoundSheet("S") + Eof();
  TempFolder folder;
  const std::string source = folder.File("full.xls", XlsFile(globals + sheet + Eof()));
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->UnknownCellAddresses = Texts({"A1"});
  const std::string painted = (folder.path / "painted.xls").string();
  try {
    PaintToFile(source, PlansOf({{"S", plan}}), painted);
    FAIL() << "painted a full book";
  } catch (const WorkbookNotPaintedException& e) {
    EXPECT_EQ(e.Reason(), NotPaintedReason::TooManyStyles);
    EXPECT_EQ(e.Path(), source);
  }
  EXPECT_FALSE(std::filesystem::exists(painted));
}

constexpr const char* kViews =
    "import sys, xlrd\n"
    "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
    "s = b.sheet_by_index(0)\n"
    "print([x.visibility for x in b.sheets()], [x.sheet_selected for x in b.sheets()])\n"
    "print(s.rowinfo_map[3].hidden, s.colinfo_map[2].hidden, s.colinfo_map[2].width, s.colinfo_map[4].width)\n"
    "print(s.horz_split_first_visible, s.vert_split_first_visible, s.first_visible_rowx, s.first_visible_colx)\n";

TEST(XlsPainterTests, RevealsHiddenContentAndResetsViews) {
  TempFolder folder;
  const std::string source = Excel::Testing::Fixture("legacy_hidden.xls");
  const SheetPlans plans = PlansOf({});
  const PaintViewSpec view = PaintViewSpec::Reset({"Secret"});
  auto paint = [&](const PaintRevealSpec& reveal, const std::string& name) {
    auto src = WorkbookCrypto::TryOpenLegacyXls(source, std::nullopt);
    const XlsPainter::Copy copy = XlsPainter::Paint(*src, {plans, PaintColors::Default(), view, reveal, false});
    XlsPainter::Save(copy.Bytes, (folder.path / name).string());
    return copy.Outcome;
  };
  // Revealed, the hidden sheet is the one asked for; the hidden column takes
  // the default width, the narrow one the minimum (1.75 characters).
  EXPECT_EQ(paint(PaintRevealSpec::Tidy(), "revealed.xls").ActiveSheet, "Secret");
  EXPECT_EQ(RunXlrd(kViews, (folder.path / "revealed.xls").string(), folder), "[0, 0] [0, 1]\n0 0 2048 448\n2 1 0 0\n");
  // Kept hidden, the first visible sheet is active instead.
  EXPECT_EQ(paint(PaintRevealSpec::None(), "kept.xls").ActiveSheet, "Shown");
  EXPECT_EQ(RunXlrd(kViews, (folder.path / "kept.xls").string(), folder), "[0, 1] [1, 0]\n1 1 0 300\n2 1 0 0\n");
}

constexpr const char* kThreeWay =
    "import sys, xlrd\n"
    "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
    "s = b.sheet_by_name('Values')\n"
    "rgb = lambda i: '%02X%02X%02X' % b.colour_map[i]\n"
    "for a in ('A1', 'B3', 'D2', 'E6', 'A8', 'D5'):\n"
    "  r, c = int(a[1:]) - 1, ord(a[0]) - 65\n"
    "  xf = b.xf_list[s.cell_xf_index(r, c)]\n"
    "  bg = xf.background\n"
    "  colour = bg.pattern_colour_index if bg.fill_pattern == 1 else bg.background_colour_index\n"
    "  print(a, bg.fill_pattern, rgb(colour) if bg.fill_pattern else '-', rgb(b.font_list[xf.font_index].colour_index)"
    " if b.font_list[xf.font_index].colour_index < 64 else 'auto')\n";

TEST(XlsPainterTests, ThreeWayPlanPaintsClassColoursAndRedFonts) {
  TempFolder folder;
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->IsThreeWay = true;
  plan->ColumnPaints = ReadOnlyMap<int, ClassPaint>(std::map<int, ClassPaint, std::less<>>{{3, {"FFE1EEFC", false}}});
  plan->RowPaints = ReadOnlyMap<int, ClassPaint>(std::map<int, ClassPaint, std::less<>>{{2, {"FFFFE1E1", false}}});
  plan->CellPaints = ReadOnlyMap<std::string, ClassPaint>(
      std::map<std::string, ClassPaint, std::less<>>{{"A1", {"FFA98BDB", true}}, {"E6", {"FFD9C6F0", false}}});
  plan->UnknownCellAddresses = Texts({"A8", "D5"});
  const std::string painted = (folder.path / "painted.xls").string();
  const PaintOutcome outcome =
      PaintToFile(Excel::Testing::Fixture("legacy_twin.xls"), PlansOf({{"Values", plan}}), painted);
  EXPECT_FALSE(outcome.StylesReduced);
  EXPECT_EQ(RunXlrd(kThreeWay, painted, folder),
            "A1 1 A98BDB FF0000\n"   // a conflict cell with the red font
            "B3 1 FFE1E1 auto\n"     // the row band
            "D2 1 E1EEFC auto\n"     // the column band
            "E6 1 D9C6F0 auto\n"     // a cell of both sides
            "A8 17 FFFFFF auto\n"    // unknown outside every band: dots on white
            "D5 17 E1EEFC auto\n");  // unknown in a column band: dots on its colour
  // The book now has a PALETTE record of its own (the three-way tones): LibreOffice reads it.
  ExpectLibreOfficeReadsTheSameValues(folder, painted, Excel::Testing::Fixture("legacy_twin.xls"));
  // A three-way plan without a tab colour clears the tab.
  auto back = Xls::XlsBook::Read(*Formats::CompoundFile::Read(ReadText(painted)));
  for (const auto& r : back.SheetRecords(*back.SheetIndex("Values")))
    if (r.Sid == Xls::Sid::SheetExt) {
      EXPECT_EQ(Formats::LoadU32(r.Body, 16) & 0x7F, 0x7Fu);
    }
}

// Whatever the reader reads as a BIFF8 book, the painter paints, and the
// copy reads as the source does: a stream named "Book", a BOF that gives
// another version than BIFF8's (only 0x0500 is BIFF5), a last sheet without
// its final EOF or cut inside it (the copy gets the EOF). Each is xlwt's book
// so changed; LibreOffice reads every copy as it reads xlwt's book.
TEST(XlsPainterTests, PaintsEveryBookTheReaderReads) {
  using namespace Xls::Testing;
  TempFolder folder;
  const std::string xlwt = Excel::Testing::Fixture("legacy_xlwt.xls");
  const auto cfb = Formats::CompoundFile::Read(ReadText(xlwt));
  const std::string stream = cfb->ReadStream(*cfb->Find(cfb->Root(), "Workbook"));
  std::size_t lastEof = 0;
  for (std::size_t p = 0; p + 4 <= stream.size(); p += 4 + Formats::LoadU16(stream, p + 2))
    if (Formats::LoadU16(stream, p) == Xls::Sid::Eof) lastEof = p;
  auto withVersion = [&](std::uint16_t version) {
    std::string s = stream;
    s.replace(4, 2, U16(version));
    return XlsFile(s);
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"stream named Book", Excel::Testing::Fixture("legacy_book_stream.xls")},
      {"without the last EOF", Excel::Testing::Fixture("legacy_no_last_eof.xls")},
      {"cut inside the last EOF", folder.File("cut.xls", XlsFile(stream.substr(0, lastEof + 2)))},
      {"BOF version 0", folder.File("v0.xls", withVersion(0x0000))},
      {"BOF version 0x0400", folder.File("v4.xls", withVersion(0x0400))},
  };
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->DiffCellAddresses = Texts({"A1"});
  plan->HasDiff = true;
  std::vector<std::string> copies;
  for (const auto& [name, source] : cases) {
    SCOPED_TRACE(name);
    const std::string painted = folder.Path("painted" + std::to_string(copies.size()) + ".xls");
    copies.push_back(painted);
    PaintToFile(source, PlansOf({{"Data", plan}}), painted);
    EXPECT_EQ(Values(painted), Values(source));
    EXPECT_EQ(Values(painted), Values(xlwt));
    auto back = Xls::XlsBook::Read(*Formats::CompoundFile::Read(ReadText(painted)));
    const auto& last = back.SheetRecords(back.SheetCount() - 1);
    EXPECT_EQ(last.back().Sid, Xls::Sid::Eof);
    // xlrd reads the copy as BIFF8, with the difference filled.
    const char* script =
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "print(b.biff_version, b.xf_list[s.cell_xf_index(0, 0)].background.fill_pattern)\n";
    EXPECT_EQ(RunXlrd(script, painted, folder), "80 1\n");
  }
  // LibreOffice opens every copy as it opens xlwt's book.
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  std::filesystem::copy_file(xlwt, folder.Path("source.xls"));
  std::vector<std::string> argv{"/usr/bin/soffice",
                                "-env:UserInstallation=file://" + folder.Path("profile"),
                                "--headless",
                                "--convert-to",
                                "xlsx",
                                "--outdir",
                                folder.path.string(),
                                folder.Path("source.xls")};
  argv.insert(argv.end(), copies.begin(), copies.end());
  auto converted = RunProgram(argv, folder.path / "soffice.log");
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->ExitCode, 0) << converted->Output;
  const auto expected = Values(folder.Path("source.xlsx"));
  for (std::size_t k = 0; k < copies.size(); ++k) {
    SCOPED_TRACE(cases[k].first);
    const std::string xlsx = std::filesystem::path(copies[k]).replace_extension(".xlsx").string();
    ASSERT_TRUE(std::filesystem::exists(xlsx)) << converted->Output;
    EXPECT_EQ(Values(xlsx), expected);
  }
}

// What the copy cannot hold fails it with a note that names the damage: a
// stream of the compound file that cannot be read (the reader, which reads
// only the workbook stream, compares the book all the same).
TEST(XlsPainterTests, UnreadableStreamsAreNamed) {
  using namespace Xls::Testing;
  std::string cells;
  for (int r = 0; r < 300; ++r) cells += Number(r, 0, r);
  auto layout = Formats::Testing::BuildCfb(
      {{"Workbook", Workbook({{"S", cells}})}, {"\x05SummaryInformation", std::string(200, 's')}});
  Formats::Testing::PutU32(layout.Bytes, 512 + layout.FirstDirSector * 512 + 120, 0);  // the mini stream's size
  TempFolder folder;
  const std::string source = folder.File("book.xls", layout.Bytes);
  EXPECT_EQ(Values(source).at("S!A300"), "299");
  try {
    ExcelPainter::Paint({.SrcPath = source,
                         .DstPath = folder.Path("painted.xls"),
                         .BySheet = PlansOf({}),
                         .Colors = PaintColors::Default(),
                         .View = PaintViewSpec::Default(),
                         .Reveal = PaintRevealSpec::None(),
                         .Password = std::nullopt,
                         .ShowLegend = false});
    FAIL() << "painted a copy without a stream";
  } catch (const CorruptWorkbookException& e) {
    EXPECT_EQ(e.Reason(), Localization::Loc::Format("Excel.CorruptPartXml", "SummaryInformation"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path("painted.xls")));
}

// A palette without yellow: the difference colour takes a free entry, never
// the one the sheet's custom gridlines take (entry 11, named by nothing else).
TEST(XlsPainterTests, CustomGridlineColourKeepsItsPaletteEntry) {
  TempFolder folder;
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->DiffCellAddresses = Texts({"B2"});
  plan->HasDiff = true;
  const std::string painted = folder.Path("painted.xls");
  PaintToFile(Excel::Testing::Fixture("legacy_grid_colour.xls"), PlansOf({{"Grid", plan}}), painted);
  const char* script =
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
      "s = b.sheet_by_index(0)\n"
      "bg = b.xf_list[s.cell_xf_index(1, 1)].background\n"
      "print(s.gridline_colour_index, b.colour_map[s.gridline_colour_index], "
      "b.colour_map[bg.pattern_colour_index])\n";
  EXPECT_EQ(RunXlrd(script, painted, folder), "11 (0, 255, 0) (255, 255, 0)\n");
  ExpectLibreOfficeReadsTheSameValues(folder, painted, Excel::Testing::Fixture("legacy_grid_colour.xls"));
}

// A protected book is painted from its decrypted stream; the copy is stored
// plain (owner-only) and reads as the source does.
TEST(XlsPainterTests, ProtectedBookGivesAPlainCopy) {
  TempFolder folder;
  const std::string source = Excel::Testing::Fixture("protected_rc4.xls");
  const std::string painted = (folder.path / "painted.xls").string();
  const PaintOutcome outcome = ExcelPainter::Paint({.SrcPath = source,
                                                    .DstPath = painted,
                                                    .BySheet = PlansOf({}),
                                                    .Colors = PaintColors::Default(),
                                                    .View = PaintViewSpec::Default(),
                                                    .Reveal = PaintRevealSpec::None(),
                                                    .Password = std::string("s\xC3\xA9"
                                                                            "cret"),
                                                    .ShowLegend = false});
  EXPECT_TRUE(outcome.Unpainted->empty());
  EXPECT_EQ((std::filesystem::status(painted).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(Values(painted), Values(Excel::Testing::Fixture("protected_rc4.decrypted.xls")));
  // An existing destination fails the copy before anything is written.
  EXPECT_THROW(ExcelPainter::Paint({.SrcPath = source,
                                    .DstPath = painted,
                                    .BySheet = PlansOf({}),
                                    .Colors = PaintColors::Default(),
                                    .View = PaintViewSpec::Default(),
                                    .Reveal = PaintRevealSpec::None(),
                                    .Password = std::string("s\xC3\xA9"
                                                            "cret"),
                                    .ShowLegend = false}),
               std::system_error);
}

// Streams whose names the format forbids (a "/", an empty name, 32
// characters) but that the file holds come through painting as they were,
// and LibreOffice opens the copy.
TEST(XlsPainterTests, EntriesOfForbiddenNamesAreCopiedAsTheyWere) {
  TempFolder folder;
  const std::string source = Excel::Testing::Fixture("legacy_odd_names.xls");
  const std::string painted = (folder.path / "painted.xls").string();
  ExcelPainter::Paint({.SrcPath = source,
                       .DstPath = painted,
                       .BySheet = PlansOf({}),
                       .Colors = PaintColors::Default(),
                       .View = PaintViewSpec::Default(),
                       .Reveal = PaintRevealSpec::None(),
                       .Password = std::nullopt,
                       .ShowLegend = false});
  const auto streams = [](const std::string& path) {
    std::map<std::string, std::string> out;
    const auto file = WorkbookCrypto::OpenCfbFile(path);
    for (const Formats::CfbEntry* e : file->Children(file->Root()))
      if (e->Name != "Workbook") out[e->Name] = file->ReadStream(*e);
    return out;
  };
  const auto copied = streams(painted);
  EXPECT_EQ(copied, streams(source));
  for (const std::string& name : std::vector<std::string>{"odd/name:with!marks", "", std::string(32, 'N')})
    EXPECT_TRUE(copied.contains(name)) << '"' << name << '"';
  // LibreOffice takes the source itself for text (the 32-character name
  // declares a length beyond its field); the copy opens as the book it was
  // made from does.
  ExpectLibreOfficeReadsTheSameValues(folder, painted, Excel::Testing::Fixture("protected_plain.xls"));
}

}  // namespace
}  // namespace Ruvex::Excel
