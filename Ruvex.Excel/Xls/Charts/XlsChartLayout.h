#pragma once
// Small tests on the records of a legacy chart substream that the chart
// reader and the legacy painters share: chart BOFs, axis-title links and where
// a chart's own format records begin (its CHART record).

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Xls/Drawing/XlsSheetDrawing.h"

namespace Ruvex::Excel::Xls {

namespace ChartSid {
inline constexpr std::uint16_t Chart = 0x1002;
inline constexpr std::uint16_t Series = 0x1003;
inline constexpr std::uint16_t DataFormat = 0x1006;
inline constexpr std::uint16_t SeriesText = 0x100D;
inline constexpr std::uint16_t Text = 0x1025;
inline constexpr std::uint16_t ObjectLink = 0x1027;
inline constexpr std::uint16_t Begin = 0x1033;
inline constexpr std::uint16_t End = 0x1034;
inline constexpr std::uint16_t SerParent = 0x104A;
inline constexpr std::uint16_t Ai = 0x1051;
inline constexpr std::uint16_t SiIndex = 0x1065;
}  // namespace ChartSid

class XlsChartLayout {
 public:
  // Value axis, category axis and series axis titles.
  static bool IsAxisTitleLink(int linkType) noexcept { return linkType == 2 || linkType == 3 || linkType == 7; }
  static bool IsChartBof(const XlsChartRecord& record) noexcept;
  static bool IsChartSheet(const std::vector<XlsChartRecord>& records) noexcept;

  // The index of the first CHART record in [start, end) (end < 0: the end of
  // the list), or -1.
  template <class Record, class SidOf>
  static int IndexOfChartRecord(const std::vector<Record>& records, SidOf sidOf, int start, int end) {
    const int n = static_cast<int>(records.size());
    const int last = end < 0 || end > n ? n : end;
    for (int i = start < 0 ? 0 : start; i < last; ++i) {
      if (sidOf(records[static_cast<std::size_t>(i)]) == ChartSid::Chart) return i;
    }
    return -1;
  }
};

}  // namespace Ruvex::Excel::Xls
