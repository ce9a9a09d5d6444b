#pragma once
// The drawing data of one sheet substream of a legacy workbook, gathered by a
// walk of its own over the raw records: the drawing (Escher) bytes of the
// sheet's drawing records joined in record order, the (object type, object
// id) of each OBJ record in order, the records of each chart substream (the
// embedded charts of a worksheet, or a chart sheet's own records) and the
// drawing inside each embedded chart. Immutable once built; the legacy reader
// and the legacy painter both count and order objects and charts from it.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ruvex::Excel::Xls {

// One record of a chart substream: its id and its body without the header.
struct XlsChartRecord {
  int Sid = 0;
  std::string Data;

  friend bool operator==(const XlsChartRecord&, const XlsChartRecord&) = default;
};

struct XlsSheetDrawing {
  using ObjEntry = std::pair<std::uint16_t, std::uint16_t>;  // (object type, object id)

  // Compared by identity.
  std::shared_ptr<const std::string> Escher;
  std::vector<ObjEntry> ObjOrder;
  std::vector<std::vector<XlsChartRecord>> Charts;
  std::vector<XlsSheetDrawing> ChartDrawings;

  // The shared value of a sheet substream without drawing data.
  static const XlsSheetDrawing& Empty();
  const std::string& EscherBytes() const noexcept;

  friend bool operator==(const XlsSheetDrawing&, const XlsSheetDrawing&) = default;
};

}  // namespace Ruvex::Excel::Xls
