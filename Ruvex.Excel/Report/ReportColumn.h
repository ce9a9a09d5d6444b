#pragma once
// A span of report sheet columns with one width and one default cell format.

#include <cstdint>
#include <string>

#include "Ruvex.Excel/Report/CellFormat.h"

namespace Ruvex::Excel::Report {

struct ReportColumn {
  std::int32_t Min = 1;  // 1-based, inclusive
  std::int32_t Max = 1;  // 1-based, inclusive
  double Width = 0;      // in character widths
  bool BestFit = false;
  CellFormat Format;

  // "ReportColumn { Min = 1, Max = 1, Width = 2.58203125, BestFit = False, Format = CellFormat { ... } }"
  std::string ToString() const;

  friend bool operator==(const ReportColumn&, const ReportColumn&) = default;
};

}  // namespace Ruvex::Excel::Report
