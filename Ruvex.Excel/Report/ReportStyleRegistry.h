#pragma once
// Turns cell formats into cell-format (xf) indexes of one report workbook's
// styles part while its worksheets are written. Equal formats share an index,
// equal fonts, fills and borders share an entry, and custom number formats
// get ids from the number-format base up. Indexes never change once given.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Report/CellFormat.h"

namespace Ruvex::Excel::Report {

class ReportStyleRegistry {
 public:
  // The bases are the counts of the fixed entries that open each list of the
  // styles part, and the first custom number-format id.
  ReportStyleRegistry(std::int32_t fontBase, std::int32_t fillBase, std::int32_t borderBase,
                      std::int32_t cellFormatBase, std::int32_t numFmtBase);

  std::int32_t Index(const CellFormat& format);
  // "@" is the built-in text format 49 and is never registered.
  std::int32_t NumFmtId(std::string_view code);
  // Position of `text` in `list`, appending it when missing.
  static std::int32_t IndexOf(std::vector<std::string>& list, std::string_view text);

  std::vector<std::pair<std::int32_t, std::string>> NumFmts() const;
  const std::vector<std::string>& Fonts() const noexcept { return fonts_; }
  const std::vector<std::string>& Fills() const noexcept { return fills_; }
  const std::vector<std::string>& Borders() const noexcept { return borders_; }
  const std::vector<std::string>& CellFormats() const noexcept { return cellFormats_; }

 private:
  std::int32_t fontBase_, fillBase_, borderBase_, cellFormatBase_, numFmtBase_;
  std::vector<std::string> fonts_, fills_, borders_, numFmtCodes_, cellFormats_;
  std::unordered_map<std::string, std::int32_t> indexByDescription_;
  // Equal formats are one record, so most lookups end here.
  std::unordered_map<const void*, std::int32_t> indexByIdentity_;
};

}  // namespace Ruvex::Excel::Report
