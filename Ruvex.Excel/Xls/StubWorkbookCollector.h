#pragma once
// Gathers from the globals of a legacy workbook the records that formula
// tokens refer to by index (BOUNDSHEET, SUPBOOK, EXTERNNAME, EXTERNSHEET,
// NAME) while passing every record on to the listener it wraps; the link table
// built from them resolves sheets, books and names for the formula renderer.

#include <memory>
#include <vector>

#include "Ruvex.Excel/Xls/Formula/XlsLinkTable.h"
#include "Ruvex.Excel/Xls/XlsRecordListener.h"

namespace Ruvex::Excel::Xls {

class StubWorkbookCollector final : public XlsRecordListener {
 public:
  explicit StubWorkbookCollector(XlsRecordListener& inner) : inner_(inner) {}
  bool ProcessRecord(const BiffRecord& record) override;
  // Built afresh on each call; malformed link records raise XlsRecordException.
  XlsLinkTable GetStubWorkbook() const;

 private:
  XlsRecordListener& inner_;
  std::vector<std::unique_ptr<OwnedRecord>> sheets_;
  std::vector<std::unique_ptr<OwnedRecord>> links_;
  int bofCount_ = 0;
};

}  // namespace Ruvex::Excel::Xls
