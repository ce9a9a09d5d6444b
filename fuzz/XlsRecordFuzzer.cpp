// libFuzzer target over the legacy record pipeline: any bytes, taken as the
// workbook stream of a compound file (or as a whole compound file when they
// start with its signature), read for sheets with formulas, objects and charts,
// the sheet list and the defined names, must end in results or a workbook
// error, never a crash, a hang or a leak.
// Bytes that start with "escher\n" are one sheet's drawing bytes instead: they
// must serialise back unchanged from their records and parse into objects, or
// be refused as damaged drawing data; taken as a sheet's drawing records,
// painted shape by shape and written back, they must read back with every
// shape.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Painting/Legacy/XlsObjectPainter.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"
#include "Ruvex.Excel/Xls/Drawing/XlsObjectParser.h"
#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"
#include "Ruvex.Excel/tests/Formats/CfbTestBuilder.h"

namespace {

constexpr std::string_view kEscherMode = "escher\n";

void FuzzPaintedDrawing(const std::string& escher) {
  using namespace Ruvex::Excel;
  std::vector<Xls::XlsRawRecord> records{{Xls::Sid::Bof, std::string(16, '\0')}};
  for (std::size_t p = 0; p < escher.size(); p += Xls::MaxRecordBody)
    records.push_back({p == 0 ? Xls::Sid::MsoDrawing : Xls::Sid::Continue, escher.substr(p, Xls::MaxRecordBody)});
  records.push_back({Xls::Sid::Eof, ""});
  auto drawing = Xls::XlsDrawingRecords::Load(records);
  if (!drawing) return;
  auto shapes = drawing->ShapesById();
  bool paint = false;
  for (auto& [id, shape] : shapes)
    (paint = !paint) ? XlsObjectPainter::Paint(*shape, "FFFFFF00") : XlsObjectPainter::Clean(*shape);
  drawing->Commit(records);
  auto again = Xls::XlsDrawingRecords::Load(records);
  if (!again || again->ShapesById().size() != shapes.size()) __builtin_trap();
}

void FuzzDrawing(const std::string& escher) {
  using namespace Ruvex::Excel::Xls;
  try {
    if (Escher::EscherStream::Parse(escher).Serialize() != escher) __builtin_trap();
    // OBJ records of every object type, one fewer than a busy drawing has shapes.
    std::vector<XlsSheetDrawing::ObjEntry> order;
    for (std::uint16_t i = 0; i < 31; ++i) order.emplace_back(i, static_cast<std::uint16_t>(i + 1));
    const XlsObjectParser::TextOf text = [](int id) -> std::optional<XlsObjectParser::ObjectText> {
      if (id % 2) return std::nullopt;
      return XlsObjectParser::ObjectText{"\nstruck text\n", std::string("0-3,5-40")};
    };
    std::vector<XlsObjectParser::ChartAnchor> anchors;
    (void)XlsObjectParser::Parse(escher, order, text, &anchors);
    FuzzPaintedDrawing(escher);
  } catch (const Escher::EscherFormatException&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.starts_with(kEscherMode)) {
    FuzzDrawing(bytes.substr(kEscherMode.size()));
    return 0;
  }
  if (!Ruvex::Excel::Formats::CompoundFile::StartsWithSignature(bytes)) {
    bytes = Ruvex::Excel::Formats::Testing::BuildCfb({{"Workbook", bytes}}).Bytes;
  }
  int fd = ::memfd_create("ruvex-xls-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  using Ruvex::Excel::ExcelReader;
  try {
    Ruvex::Excel::BookReadDiagnostics diagnostics = Ruvex::Excel::BookReadDiagnostics::Empty();
    bool uses1904 = false;
    auto sheets = ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904);
    for (const auto& sheet : sheets) {
      for (const auto& cell : sheet->Cells()) (void)cell.Formula();
    }
  } catch (const Ruvex::Core::Common::UserSideException&) {
  } catch (const std::bad_alloc&) {
  }
  try {
    (void)ExcelReader::ReadSheetInfos(path);
    std::vector<std::string> notes;
    (void)ExcelReader::ReadDefinedNames(path, std::nullopt, notes);
  } catch (const Ruvex::Core::Common::UserSideException&) {
  } catch (const std::bad_alloc&) {
  }
  ::close(fd);
  return 0;
}
