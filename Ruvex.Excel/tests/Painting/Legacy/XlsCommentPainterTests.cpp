// Comments of painted legacy copies: a comment with a fill is shown on it,
// every other one is hidden, in the NOTE record and in the comment shape,
// also when the shape's property table had neither a fill colour nor the
// group booleans that hold the hidden flag. python3-xlrd and LibreOffice
// read the copy back.

#include <gtest/gtest.h>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;
using Xls::Escher::EscherPropertyTable;

// Address -> (fill colour, group booleans) of the comment shapes of a sheet.
std::map<std::string, std::pair<std::optional<std::uint32_t>, std::optional<std::uint32_t>>> CommentShapes(
    const std::string& fileBytes, const std::string& sheet) {
  auto cfb = Formats::CompoundFile::Read(fileBytes);
  Xls::XlsBook book = Xls::XlsBook::Read(*cfb);
  auto& records = book.SheetRecords(*book.SheetIndex(sheet));
  std::map<std::uint16_t, std::string> addressOf;
  for (const auto& r : records)
    if (r.Sid == Xls::Sid::Note)
      addressOf[Formats::LoadU16(r.Body, 6)] =
          Core::Model::A1::ToAddress(Formats::LoadU16(r.Body, 0), Formats::LoadU16(r.Body, 2));
  auto drawing = Xls::XlsDrawingRecords::Load(records);
  if (!drawing) return {};
  auto shapes = drawing->ShapesById();
  std::map<std::string, std::pair<std::optional<std::uint32_t>, std::optional<std::uint32_t>>> out;
  for (const auto& [id, shape] : drawing->RecordsById()) {
    if (!shape.HasObj || shape.ObjectType != Xls::ObjType::Comment) continue;
    const auto* table = shapes.at(id)->FirstChild(Xls::Escher::RecordType::Fopt);
    out[addressOf.at(shape.ObjectId)] = {EscherPropertyTable::Simple(*table, 0x0181),
                                         EscherPropertyTable::Simple(*table, 0x03BF)};
  }
  return out;
}

TEST(XlsCommentPainterTests, ShapesWithoutFillOrFlagsGetThem) {
  const std::string source = Excel::Testing::Fixture("legacy_comment_bare.xls");
  // The fixture's comment shapes have neither property.
  for (const auto& [address, props] : CommentShapes(ReadText(source), "Values")) {
    EXPECT_EQ(props.first, std::nullopt) << address;
    EXPECT_EQ(props.second, std::nullopt) << address;
  }
  TempFolder folder;
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->DiffCommentAddresses = Texts({"E1"});
  plan->HasDiff = true;
  auto src = WorkbookCrypto::TryOpenLegacyXls(source, std::nullopt);
  ASSERT_TRUE(src);
  const XlsPainter::Copy copy = XlsPainter::Paint(*src, {PlansOf({{"Values", plan}}), PaintColors::Default(),
                                                         PaintViewSpec::Default(), PaintRevealSpec::None(), false});
  EXPECT_TRUE(copy.Outcome.Unpainted->empty());
  const std::string painted = folder.Path("painted.xls");
  XlsPainter::Save(copy.Bytes, painted);

  const auto shapes = CommentShapes(copy.Bytes, "Values");
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes.at("E1").first, 0x0000FFFFu);   // yellow, red in the low byte
  EXPECT_EQ(shapes.at("E1").second, 0x00020000u);  // shown
  EXPECT_EQ(shapes.at("E2").first, std::nullopt);  // a hidden comment keeps its look
  EXPECT_EQ(shapes.at("E2").second, 0x00020002u);  // hidden

  auto notes = RunProgram({"/usr/bin/python3", "-c",
                           "import sys, xlrd\n"
                           "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_name('Values')\n"
                           "print(sorted((xlrd.cellname(*k), n.show) for k, n in s.cell_note_map.items()))\n",
                           painted},
                          folder.path / "xlrd.log");
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->Output, "[('E1', 1), ('E2', 0)]\n");

  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  const std::string profile = "file://" + (folder.path / "profile").string();
  for (const char* format : {"xlsx", "pdf"}) {
    auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                 format, "--outdir", folder.path.string(), painted},
                                folder.path / "soffice.log");
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->ExitCode, 0) << converted->Output;
  }
  EXPECT_TRUE(std::filesystem::exists(folder.path / "painted.pdf"));
  std::string vml;
  for (const auto& [name, part] : ReadPackage(folder.Path("painted.xlsx")).Parts)
    if (name.find("vmlDrawing") != std::string::npos) vml += part;
  EXPECT_NE(vml.find("fillcolor=\"yellow\""), std::string::npos) << vml;
  EXPECT_EQ(vml.find("<x:Visible/>"), vml.rfind("<x:Visible/>")) << vml;
  EXPECT_NE(vml.find("<x:Visible/>"), std::string::npos) << vml;
}

}  // namespace
}  // namespace Ruvex::Excel
