#pragma once
// Rows of a report sheet kept in an unnamed temporary file instead of memory,
// so that the index of a run over thousands of files grows on disk while the
// run goes on. Rows come back in the order appended, each rebuilt with the
// very cells it was given. A placeholder keeps a row's place until its cells
// are known (a folder's row waits for the files inside it); filled rows are
// held in memory.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ruvex.Excel/Report/CellFormat.h"
#include "Ruvex.Excel/Report/ReportRow.h"

namespace Ruvex::Excel::Report {

class ReportRowSpool {
 public:
  // The file lives in `folder`, readable by this process only, and vanishes
  // with the spool. Throws std::system_error when it cannot be made.
  explicit ReportRowSpool(const std::string& folder);
  ~ReportRowSpool();
  ReportRowSpool(const ReportRowSpool&) = delete;
  ReportRowSpool& operator=(const ReportRowSpool&) = delete;

  void Append(const ReportRow& row);
  // Returns the slot that Fill takes.
  std::size_t AppendPlaceholder();
  void Fill(std::size_t slot, ReportRow row);

  std::size_t Count() const noexcept { return count_; }
  std::int32_t MaxOutlineLevel() const noexcept { return maxOutlineLevel_; }

  // Every row in order; std::logic_error at a placeholder never filled.
  void ForEach(const std::function<void(const ReportRow&)>& visit) const;

 private:
  std::uint32_t FormatId(const CellFormat& format);
  void Flush() const;

  int fd_ = -1;
  mutable std::string pending_;        // encoded rows not yet written
  mutable std::uint64_t written_ = 0;  // bytes in the file
  std::size_t count_ = 0;
  std::size_t slots_ = 0;
  std::int32_t maxOutlineLevel_ = 0;
  std::vector<CellFormat> formats_;
  std::unordered_map<const void*, std::uint32_t> formatIds_;
  std::map<std::size_t, ReportRow> filled_;
};

}  // namespace Ruvex::Excel::Report
