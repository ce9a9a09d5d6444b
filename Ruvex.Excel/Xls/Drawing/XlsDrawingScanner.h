#pragma once
// The second walk over the raw BIFF8 workbook stream that gathers the drawing
// data of every sheet substream (XlsSheetDrawing): the record pipeline hands
// records out one by one, while the object and chart readers need each
// sheet's drawing bytes as one stream, the order of its OBJ records and the
// raw records of each chart. Only BOF records, chart records and the drawing
// records of wanted sheets are copied; every other body is passed over.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Xls/Drawing/XlsSheetDrawing.h"

namespace Ruvex::Excel::Xls {

class XlsDrawingScanner {
 public:
  // Sheet index → wanted; empty wants every sheet.
  using Filter = std::function<bool(int sheetIndex)>;

  // One entry per sheet substream, in sheet-index order. A record header or
  // body that passes the end of the stream ends the scan with what was
  // gathered so far.
  static std::vector<XlsSheetDrawing> ScanSheetDrawings(std::string_view workbookStream, const Filter& filter);
  // The drawing inside one chart: the drawing records before its CHART record.
  static XlsSheetDrawing DrawingInChart(const std::vector<XlsChartRecord>& records);

  // Gathers the drawing records of one sheet substream.
  class DrawingCollector {
   public:
    // True when the record's body is drawing data (an MSODRAWING, or a
    // CONTINUE of drawing data rather than of a text box's text).
    bool Feed(std::uint16_t sid, std::string_view body);
    XlsSheetDrawing Build(std::vector<std::vector<XlsChartRecord>> charts,
                          std::vector<XlsSheetDrawing> chartDrawings) const;

   private:
    enum class State { None, Drawing, Text };
    std::vector<std::string_view> pieces_;
    std::vector<XlsSheetDrawing::ObjEntry> objects_;
    State state_ = State::None;
    long long textCharacters_ = 0;
    long long runBytes_ = 0;
  };
};

}  // namespace Ruvex::Excel::Xls
