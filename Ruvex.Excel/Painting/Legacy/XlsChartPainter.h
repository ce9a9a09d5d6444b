#pragma once
// Repaints the charts of one sheet of a painted legacy copy record by record,
// in the BIFF8 chart substreams of the sheet's records: every element is
// first neutralised (frames without fill, unchanged series grey, texts and
// tick labels black), then the chart's ChartPaint colours its changed series,
// data-label frames, titles and chart area. Records keep their order; only
// their data changes, a LABELSST becomes a LABEL that holds its own text,
// GELFRAME records of frames and series formats
// are dropped, and a painted series gets a legend exception block so that its
// legend entry shows its colour. A chart that cannot be rewritten safely is
// left as it was and reported by its index.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Painting/Planning/ChartPaint.h"
#include "Ruvex.Excel/Painting/Planning/PaintCollections.h"
#include "Ruvex.Excel/Xls/Writing/XlsRawRecord.h"

namespace Ruvex::Excel {

class XlsChartPainter {
 public:
  // A colour as six-digit RGB text and its palette index in this copy.
  struct Pair {
    std::string Rgb;
    std::uint16_t Index = 0;
    friend bool operator==(const Pair&, const Pair&) = default;
  };
  struct Colors {
    Pair Diff, Redundant, ChangedSeries, Gray, Black, White;
    std::function<Pair(std::string_view argb)> FromArgb;
  };
  using SharedString = std::function<std::optional<std::string>(std::uint32_t index)>;
  using ChartPaints = ReadOnlyMap<int, ChartPaint>;
  // Repaints the shapes drawn on embedded chart k, given its substream (BOF to EOF) to edit.
  using ChartShapes = std::function<void(std::vector<Xls::XlsRawRecord>& chart, int k, const ChartPaint* paint)>;

  // The indexes of the sheet's charts that could not be painted. A failure of
  // `shapes` leaves that chart's drawing as it was.
  static std::vector<int> CleanAndPaint(std::vector<Xls::XlsRawRecord>& sheet, const ChartPaints* paints,
                                        const Colors& colors, const SharedString& sst, const ChartShapes& shapes = {});

  // The records of one chart from its CHART record up to its EOF, rewritten;
  // none when the chart must stay as it was.
  static std::optional<std::vector<Xls::XlsRawRecord>> PaintChart(const std::vector<Xls::XlsRawRecord>& records,
                                                                  const ChartPaint* paint, const Colors& colors,
                                                                  const SharedString& sst);
  // The index of the EOF that closes the substream of the BOF at `bof`, or -1.
  static long FindMatchingEof(const std::vector<Xls::XlsRawRecord>& records, std::size_t bof);
  // A LABEL body for a LABELSST's cell and a text (16-bit characters only when needed).
  static std::string LabelBody(std::string_view labelSst, std::string_view utf8);
  // CRC-32/XFER, the checksum of chart shape property streams.
  static std::uint32_t Crc(std::string_view bytes);
};

}  // namespace Ruvex::Excel
