// A sheet's drawing read as one Escher stream and written back over its
// records: unchanged it gives the records it was read from, edited it is cut
// again at the same leaves and split at 8,224 bytes, and what cannot be
// written back exactly is not loaded.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Excel/tests/Xls/Escher/EscherTestBuilder.h"

namespace Ruvex::Excel::Xls {
namespace {

using namespace Escher::Testing;
using Escher::EscherRecord;

std::vector<XlsRawRecord> ShapesSheet() {
  std::ifstream in(Excel::Testing::Fixture("legacy_drawing.xls"), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto cfb = Formats::CompoundFile::Read(bytes.str());
  XlsBook book = XlsBook::Read(*cfb);
  return book.SheetRecords(*book.SheetIndex("Shapes"));
}

TEST(XlsDrawingRecordsTests, UnchangedDrawingGivesBackItsRecords) {
  // The fixture's drawing goes on after an embedded chart substream.
  const std::vector<XlsRawRecord> records = ShapesSheet();
  auto drawing = XlsDrawingRecords::Load(records);
  ASSERT_TRUE(drawing);
  const std::vector<XlsRawRecord> rebuilt = drawing->Rebuild();
  ASSERT_EQ(rebuilt.size(), drawing->End() - drawing->First());
  for (std::size_t i = 0; i < rebuilt.size(); ++i) {
    EXPECT_EQ(rebuilt[i].Sid, records[drawing->First() + i].Sid) << i;
    EXPECT_EQ(rebuilt[i].Body, records[drawing->First() + i].Body) << i;
  }
  EXPECT_GE(drawing->ShapesById().size(), 10u);
}

TEST(XlsDrawingRecordsTests, GrownShapeIsCutAtTheSameLeavesAndSplitAt8224Bytes) {
  std::vector<XlsRawRecord> records = ShapesSheet();
  auto drawing = XlsDrawingRecords::Load(records);
  ASSERT_TRUE(drawing);
  auto shapes = drawing->ShapesById();
  const std::size_t shapeCount = shapes.size();
  // 2,000 properties make one shape's table 12,000 bytes long.
  EscherRecord* first = shapes.rbegin()->second;
  EscherRecord* table = nullptr;
  for (EscherRecord& c : first->Children)
    if (c.Type == Escher::RecordType::Fopt) table = &c;
  ASSERT_TRUE(table);
  for (std::uint16_t n = 0x1000; n < 0x1000 + 2000; ++n) Escher::EscherPropertyTable::SetSimple(*table, n, n);
  const std::size_t before = records.size();
  drawing->Commit(records);
  EXPECT_GT(records.size(), before);  // one more CONTINUE at least
  for (const auto& r : records) EXPECT_LE(r.Body.size(), MaxRecordBody);

  // Read again: the same OBJ, TXO and substream records in the same order, every shape there.
  auto again = XlsDrawingRecords::Load(records);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ShapesById().size(), shapeCount);
  auto others = [](const std::vector<XlsRawRecord>& rs) {
    std::vector<std::uint16_t> out;
    for (const auto& r : rs)
      if (r.Sid != Sid::MsoDrawing && r.Sid != Sid::Continue) out.push_back(r.Sid);
    return out;
  };
  EXPECT_EQ(others(records), others(ShapesSheet()));
  auto grown = again->ShapesById().rbegin()->second;
  for (const EscherRecord& c : grown->Children)
    if (c.Type == Escher::RecordType::Fopt) {
      EXPECT_EQ(Escher::EscherPropertyTable::Simple(c, 0x1100), 0x1100u);
    }
}

TEST(XlsDrawingRecordsTests, DrawingsThatCannotBeWrittenBackExactlyAreNotLoaded) {
  using Xls::Testing::U32;
  const std::string drawing = SheetDrawing(Shape(1, 1025, Fopt("a") + Anchor(1, 1)));
  const std::string obj(26, '\0');
  auto sheet = [&](std::vector<XlsRawRecord> middle) {
    std::vector<XlsRawRecord> records{{Sid::Bof, std::string(16, '\0')}};
    records.insert(records.end(), middle.begin(), middle.end());
    records.push_back({Sid::Eof, ""});
    return records;
  };
  EXPECT_TRUE(XlsDrawingRecords::Load(sheet({{Sid::MsoDrawing, drawing}, {Sid::Obj, obj}})));
  EXPECT_FALSE(XlsDrawingRecords::Load(sheet({{Sid::Number, "x"}})));  // no drawing

  std::string lying = drawing;
  lying.replace(4, 4, U32(static_cast<std::uint32_t>(drawing.size())));  // the container claims 8 bytes more
  EXPECT_FALSE(XlsDrawingRecords::Load(sheet({{Sid::MsoDrawing, lying}, {Sid::Obj, obj}})));
  // An OBJ in the middle of a leaf record.
  EXPECT_FALSE(XlsDrawingRecords::Load(
      sheet({{Sid::MsoDrawing, drawing.substr(0, 30)}, {Sid::Obj, obj}, {Sid::Continue, drawing.substr(30)}})));
  // A second run of drawing records after other records.
  EXPECT_FALSE(XlsDrawingRecords::Load(
      sheet({{Sid::MsoDrawing, drawing}, {Sid::Obj, obj}, {Sid::Number, "x"}, {Sid::MsoDrawing, drawing}})));
  // Nesting past the limit is refused loudly.
  std::string deep = ClientData();
  for (int i = 0; i < 80; ++i) deep = Box(Escher::RecordType::SpgrContainer, deep);
  EXPECT_THROW(XlsDrawingRecords::Load(sheet({{Sid::MsoDrawing, deep}})), Escher::EscherFormatException);
}

}  // namespace
}  // namespace Ruvex::Excel::Xls
