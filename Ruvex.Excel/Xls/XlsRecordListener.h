#pragma once
// A reader of the record stream of a legacy workbook: gets every record the
// pipeline lets through, in order, and may stop the reading early.

#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

class XlsRecordListener {
 public:
  virtual ~XlsRecordListener() = default;
  // True stops the reading.
  virtual bool ProcessRecord(const BiffRecord& record) = 0;
};

// Listens to nothing (under a collector that only wants to look).
class NopListener final : public XlsRecordListener {
 public:
  bool ProcessRecord(const BiffRecord&) override { return false; }
};

// A record kept beyond the stream it came from.
struct OwnedRecord {
  std::uint16_t Sid = 0;
  std::string Body;
  std::vector<std::string> Continues;
  std::vector<std::string_view> ContinueViews;

  explicit OwnedRecord(const BiffRecord& r) : Sid(r.Sid), Body(r.Body) {
    for (std::string_view c : r.Continues) Continues.emplace_back(c);
    for (const std::string& c : Continues) ContinueViews.emplace_back(c);
  }
  OwnedRecord(const OwnedRecord&) = delete;
  OwnedRecord& operator=(const OwnedRecord&) = delete;
  BiffRecord View() const { return BiffRecord{Sid, Body, ContinueViews, 0}; }
};

}  // namespace Ruvex::Excel::Xls
