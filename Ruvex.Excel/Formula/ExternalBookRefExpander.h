#pragma once
// References into other workbooks are stored with a book index ("[1]Sheet1!A1")
// but shown with the book's path ("'C:\dir\[Book.xlsx]Sheet1'!A1"). This puts
// the path in, as the spreadsheet application displays it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Excel {

class ExternalBookRefExpander {
 public:
  using BookPaths = std::vector<std::optional<std::string>>;

  // bookPaths[n - 1] is the book written "[n]"; a missing path leaves the index.
  static std::string Expand(std::string_view formula, const BookPaths& bookPaths);
  // The legacy library's "'[C:/dir/Book.xls]Sheet1'!A1" to the displayed form;
  // `separator` is the folder separator that library used.
  static std::string ToExcelStyle(std::string_view text, char separator);
  // folder + "[" + file + "]" + sheet, quoted when the path or sheet needs it.
  static std::string FormatBookSheet(std::string_view bookPath, std::string_view sheet);
};

}  // namespace Ruvex::Excel
