/*
 * Copies sheet and link records as they stream past, then hands each record to the wrapped
 * listener and returns its answer.
 */
#include "Ruvex.Excel/Xls/StubWorkbookCollector.h"

namespace Ruvex::Excel::Xls {

bool StubWorkbookCollector::ProcessRecord(const BiffRecord& record) {
  switch (record.Sid) {
    case Sid::ExternSheet:
    case Sid::Name:
    case Sid::ExternName:
    case Sid::SupBook:
      // Links after the second BOF belong to a later substream and would upset the globals' index
      // order.
      if (bofCount_ <= 1) links_.push_back(std::make_unique<OwnedRecord>(record));
      break;
    case Sid::BoundSheet:
      sheets_.push_back(std::make_unique<OwnedRecord>(record));
      break;
    case Sid::Bof:
      ++bofCount_;
      break;
    default:
      break;
  }
  return inner_.ProcessRecord(record);
}

XlsLinkTable StubWorkbookCollector::GetStubWorkbook() const {
  XlsLinkTable table;
  for (const auto& r : sheets_) table.Add(r->View());
  for (const auto& r : links_) table.Add(r->View());
  return table;
}

}  // namespace Ruvex::Excel::Xls
