#pragma once
// BIFF8 formula tokens to the A1 formula text the spreadsheet application
// shows (without "="), in the form the package reader produces for the same
// formula: the whitespace the formula was typed with is kept (ptgAttr space
// tokens), whole rows and columns are shortened ("A:C", "1:3"), references
// into other books show the book's path, and the prefixes of newer functions
// are dropped. Failures raise XlsFormulaException.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Excel/Xls/Formula/Ptg.h"
#include "Ruvex.Excel/Xls/Formula/XlsLinkTable.h"

namespace Ruvex::Excel::Xls {

class XlsFormulaRenderer {
 public:
  static std::string ToFormulaString(const XlsLinkTable& book, const std::vector<Ptg>& tokens);

  // The text of one reference or area ("$A$1", "A1:B2"), without sheet.
  static std::string CellText(std::uint16_t row, std::uint16_t columnField);
  // An area's text shortened to whole columns or rows where it covers them.
  static std::string WholeLines(const Ptg& area, const std::string& text, bool external);
  // The path of another book that an EXTERNSHEET entry names without a sheet.
  static std::optional<std::string> ExternalBook(const XlsLinkTable& book, std::uint16_t ixti);
  static bool IsExternal(const XlsLinkTable& book, const Ptg& token);
};

}  // namespace Ruvex::Excel::Xls
