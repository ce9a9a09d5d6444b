/*
 * Recognises a chart substream by the type in its BOF record; a record list is a chart sheet only
 * when its very first record is such a BOF.
 */
#include "Ruvex.Excel/Xls/Charts/XlsChartLayout.h"

#include "Ruvex.Excel/Xls/Records/BiffRecord.h"
#include "Ruvex.Excel/Xls/Records/SubstreamTracker.h"

namespace Ruvex::Excel::Xls {

bool XlsChartLayout::IsChartBof(const XlsChartRecord& record) noexcept {
  return record.Sid == Sid::Bof && SubstreamTracker::BofTypeOf(record.Data) == BofType::Chart;
}

bool XlsChartLayout::IsChartSheet(const std::vector<XlsChartRecord>& records) noexcept {
  return !records.empty() && IsChartBof(records.front());
}

}  // namespace Ruvex::Excel::Xls
