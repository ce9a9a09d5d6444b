/*
 * Checks that Office drawing bytes survive being parsed into a tree of records and written out
 * again, with real fixture drawings, randomly damaged bytes and hand-built streams. Parsing keeps
 * what the bytes state, wrong lengths included, and serialising writes that back, so code that
 * edits the tree has to fix the lengths itself before writing. The only streams refused here are
 * those nested too deep or holding too many records. Property tables are read from a parsed record
 * in a separate step.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingScanner.h"
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"
#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"

namespace Ruvex::Excel::Xls::Escher {
namespace {

using Xls::Testing::U16;
using Xls::Testing::U32;

// The 8-byte header packs the version into the low 4 bits and the instance into the 12 above:
// instance 202 with version 2 gives 0x0CA2. The instance must stay below 4096, or the cast drops
// its top bits.
std::string Atom(std::uint16_t type, const std::string& body, std::uint16_t instance = 0, std::uint16_t version = 0) {
  return U16(static_cast<std::uint16_t>(version | (instance << 4))) + U16(type) +
         U32(static_cast<std::uint32_t>(body.size())) + body;
}
// Version 0xF marks a record whose body is child records.
std::string Container(std::uint16_t type, const std::string& children) { return Atom(type, children, 0, 0xF); }

// The fixture must have a Workbook stream at its root, as the result of Find is dereferenced
// directly.
std::string WorkbookStreamOf(const std::string& fixture) {
  std::ifstream in(Excel::Testing::Fixture(fixture), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto cfb = Formats::CompoundFile::Read(bytes);
  return cfb->ReadStream(*cfb->Find(cfb->Root(), "Workbook"));
}

std::size_t CountRecords(const std::vector<EscherRecord>& records) {
  std::size_t n = records.size();
  for (const EscherRecord& r : records) n += CountRecords(r.Children);
  return n;
}

// Every drawing of the legacy fixtures, the drawings inside charts included,
// serialises back to the bytes it was parsed from.
TEST(EscherRecordTests, FixtureDrawingsSerialiseBackByteIdentically) {
  std::size_t drawings = 0, records = 0;
  for (const char* name : {"legacy_drawing.xls", "legacy_charts.xls", "legacy_twin.xls", "legacy.xls"}) {
    for (const XlsSheetDrawing& sheet : XlsDrawingScanner::ScanSheetDrawings(WorkbookStreamOf(name), {})) {
      std::vector<const XlsSheetDrawing*> all{&sheet};
      for (const XlsSheetDrawing& chart : sheet.ChartDrawings) all.push_back(&chart);
      for (const XlsSheetDrawing* d : all) {
        // Sheets and charts without a drawing are skipped, so the floors after the loops keep the
        // test from passing on nothing.
        if (d->EscherBytes().empty()) continue;
        ++drawings;
        const EscherStream stream = EscherStream::Parse(d->EscherBytes());
        EXPECT_EQ(stream.Serialize(), d->EscherBytes()) << name;
        EXPECT_TRUE(stream.Tail.empty()) << name;
        ASSERT_EQ(stream.Records.size(), 1u) << name;
        EXPECT_EQ(stream.Records[0].Type, RecordType::DgContainer) << name;
        records += CountRecords(stream.Records);
      }
    }
  }
  EXPECT_GE(drawings, 4u);
  EXPECT_GT(records, 60u);
}

// Whatever the bytes, parsing keeps every one of them: a stated length past
// the end, bytes after a container's last child and a short tail included.
TEST(EscherRecordTests, AnyBytesSerialiseBackUnchanged) {
  const std::string shape = Container(
      RecordType::SpContainer, Atom(RecordType::Fsp, U32(1025) + U32(0), 1, 2) + Atom(RecordType::ClientData, ""));
  const std::string drawing = Container(RecordType::DgContainer, Atom(RecordType::Dg, U32(1) + U32(1025), 1) +
                                                                     Container(RecordType::SpgrContainer, shape));
  std::mt19937 random(35);
  for (int round = 0; round < 400; ++round) {
    // Three kinds of damage on separate cycles: a tail shorter than a header, 0 to 5 overwritten
    // bytes, and a cut to a shorter length, possibly 0. Round 9 gets all three: tail, 3 bytes,
    // cut.
    std::string bytes = drawing + (round % 3 == 0 ? std::string("abc") : std::string());
    const int flips = round % 6;
    for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
    if (round % 4 == 1) bytes.resize(random() % bytes.size());
    const EscherStream stream = EscherStream::Parse(bytes);
    EXPECT_EQ(stream.Serialize(), bytes) << round;
  }
}

TEST(EscherRecordTests, ContainersHoldTheirChildrenAndFixLengthsAfterAnEdit) {
  const std::string fsp = Atom(RecordType::Fsp, U32(1025) + U32(0x0A00), 202, 2);
  const std::string bytes =
      Container(RecordType::SpContainer, fsp + Atom(RecordType::ClientAnchor, std::string(18, 'a')));
  EscherStream stream = EscherStream::Parse(bytes);
  ASSERT_EQ(stream.Records.size(), 1u);
  EscherRecord& shape = stream.Records[0];
  EXPECT_TRUE(shape.IsContainer());
  ASSERT_EQ(shape.Children.size(), 2u);
  EXPECT_EQ(shape.FirstChild(RecordType::Fsp)->Instance(), 202);
  EXPECT_EQ(shape.FirstChild(RecordType::Fsp)->Version(), 2);
  EXPECT_EQ(shape.FirstChild(RecordType::ClientData), nullptr);
  shape.Children.push_back(EscherRecord{0, RecordType::ClientData, 0, {}, {}});
  // The container was read with a length of 42, 16 for the Fsp atom and 26 for the anchor. The new
  // empty atom adds 8, and without this call the old 42 would be written.
  shape.FixLengths();
  EXPECT_EQ(stream.Serialize(),
            Container(RecordType::SpContainer,
                      fsp + Atom(RecordType::ClientAnchor, std::string(18, 'a')) + Atom(RecordType::ClientData, "")));
}

TEST(EscherRecordTests, HostileNestingAndCountsAreRefused) {
  // Containers nested past the limit: refused, not a stack overflow.
  const int deep = EscherRecord::MaxDepth + 10;
  std::string nested;
  // Each header claims 0xFFFFFFFF bytes, so the next header falls inside it and 8 bytes buy one
  // more level.
  for (int i = 0; i < deep; ++i) nested += U16(0x000F) + U16(RecordType::SpgrContainer) + U32(0xFFFFFFFFu);
  EXPECT_THROW(EscherStream::Parse(nested), EscherFormatException);
  // Nesting at the limit still reads.
  std::string atLimit;
  // MaxDepth + 1 containers, as the outermost one is at depth 0.
  for (int i = 0; i <= EscherRecord::MaxDepth; ++i)
    atLimit += U16(0x000F) + U16(RecordType::SpgrContainer) + U32(0xFFFFFFFFu);
  EXPECT_EQ(EscherStream::Parse(atLimit).Serialize(), atLimit);
  // More records than a stream may hold.
  const std::string empty = Atom(RecordType::ClientData, "");
  std::string many;
  many.reserve((EscherRecord::MaxRecords + 1) * empty.size());
  for (std::size_t i = 0; i <= EscherRecord::MaxRecords; ++i) many += empty;
  EXPECT_THROW(EscherStream::Parse(many), EscherFormatException);
}

TEST(EscherRecordTests, PropertyTablesWithComplexData) {
  std::string name;
  for (char c : std::string("Box")) name += std::string{c, '\0'};
  name += std::string(2, '\0');
  // pVertices stated without its 6-byte array header, then the name.
  const std::string vertices = U16(2) + U16(2) + U16(4) + U32(7) + U32(8);
  // Three entries of 6 bytes, id and value, then the complex data in entry order. In an id, 0x8000
  // marks complex data and the low 14 bits are the number, so 0xC145 is 0x0145. The vertices state
  // 8 bytes, 2 elements of 4, but take 14 with the header; taking only 8 would start the name 6
  // bytes too early.
  const std::string table = U16(0x007F) + U32(0x00080008) + U16(0xC145) + U32(8) + U16(0x8380) +
                            U32(static_cast<std::uint32_t>(name.size())) + vertices + name;
  const EscherStream stream = EscherStream::Parse(Atom(RecordType::Fopt, table, 3, 3));
  const std::vector<EscherProperty> properties = EscherPropertyTable::Read(stream.Records[0]);
  ASSERT_EQ(properties.size(), 3u);
  EXPECT_FALSE(properties[0].IsComplex());
  EXPECT_EQ(properties[0].Number(), 0x007F);
  EXPECT_EQ(properties[0].Value, 0x00080008u);
  EXPECT_EQ(properties[1].Number(), 0x0145);
  EXPECT_EQ(properties[1].ComplexData, vertices);
  EXPECT_EQ(properties[2].ComplexData, name);
  EXPECT_EQ(EscherPropertyTable::ComplexData({&stream.Records[0]}, PropertyId::ShapeName), std::string_view(name));
  EXPECT_EQ(EscherPropertyTable::ComplexData({&stream.Records[0]}, PropertyId::MetroBlob), std::nullopt);

  // A count and complex lengths past the record read what is there.
  const EscherStream hostile =
      EscherStream::Parse(Atom(RecordType::Fopt, U16(0x8380) + U32(0xFFFFFFF0u) + "ab", 4000, 3));
  // The record claims 4000 entries but has room for one of 6 bytes plus "ab", so reading stops
  // there and the stated 0xFFFFFFF0 is cut to the 2 bytes left.
  const auto read = EscherPropertyTable::Read(hostile.Records[0]);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].ComplexData, "ab");
}

}  // namespace
}  // namespace Ruvex::Excel::Xls::Escher
