#pragma once
// The report's minimal spreadsheet writer. A report builder fills the first
// sheet (and any it adds); Save writes an Office Open XML package with the
// content types, relationships, workbook, a fixed theme, one worksheet per
// sheet with its hyperlink relationships, and the styles, to a new file.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Report/ReportSheet.h"
#include "Ruvex.Excel/Report/ReportStyleRegistry.h"

namespace Ruvex::Excel::Formats {
class ZipWriter;
}

namespace Ruvex::Excel::Report {

class ReportWorkbook {
 public:
  // One empty sheet named "result".
  ReportWorkbook();

  // In tab order; sheet i is written as sheet number i + 1.
  std::deque<ReportSheet>& Sheets() noexcept { return sheets_; }
  const std::deque<ReportSheet>& Sheets() const noexcept { return sheets_; }
  ReportStyleRegistry& Styles() noexcept { return styles_; }

  ReportSheet& AddSheet(std::string name);
  // Sheets written after all of Sheets(), each filled by `fill` (with its
  // position in `names`) only while the workbook is saved and dropped once
  // written, so that a workbook of many large sheets never holds more than
  // one of them. Replaces any earlier such sheets.
  using SheetFiller = std::function<void(std::size_t, ReportSheet&)>;
  void SetSheetsFilledWhenSaved(std::vector<std::string> names, SheetFiller fill);
  // Sheets written after all of Sheets() whose parts are already written out
  // (a sheet of each differing pair of a long run): while the workbook is
  // saved `write` hands over, in order, each one's worksheet part and, where
  // it has links to files, its relationships part, writing their cell-format
  // indexes with the workbook's registry. Replaces any earlier later sheets.
  struct SheetParts {
    // The later sheet at `i` (from 0); `rels` for its relationships part.
    std::function<void(std::size_t i, bool rels)> Begin;
    ReportSheet::TextWriter Write;
    std::function<void()> End;
  };
  using SheetWriter = std::function<void(ReportStyleRegistry&, const SheetParts&)>;
  void SetSheetsWrittenWhenSaved(std::vector<std::string> names, SheetWriter write);

  // Writes the package to `path`, which must not exist: an existing file is
  // never replaced (std::system_error with EEXIST). The package is built
  // under a temporary name beside `path` and moved into place only when
  // complete, so a failed save leaves nothing behind.
  void Save(const std::string& path);

  static void WriteEntry(Formats::ZipWriter& archive, const std::string& name, std::string_view text);
  // Throws std::logic_error "theme1.xml resource not found" when the library
  // carries no theme.
  static std::string ThemeXml();
  std::string ContentTypesXml() const;
  std::string WorkbookXml() const;
  std::string WorkbookRelsXml() const;
  // A sheet's relationships part for the link targets that `targets` hands
  // to its visitor, in chunks.
  static void WriteLinkRelsXml(const std::function<void(const std::function<void(const std::string&)>&)>& targets,
                               const ReportSheet::TextWriter& write);
  std::string StylesXml() const;

  // The tab name a sheet is written under: without / * : ? [ \ ], "result"
  // when nothing is left, at most 31 UTF-16 code units (never half a
  // surrogate pair). Names are not made unique.
  static std::string SanitizeSheetName(std::string_view name);
  // "'" + sanitised name with "'" doubled + "'!" + cell reference.
  static std::string SheetLocation(std::string_view sheetName, std::string_view cellRef);
  static std::string Escape(std::string_view text);

 private:
  std::size_t SheetCount() const noexcept { return sheets_.size() + laterNames_.size(); }
  const std::string& SheetName(std::size_t i) const;

  std::deque<ReportSheet> sheets_;
  std::vector<std::string> laterNames_;
  SheetFiller fillLater_;
  SheetWriter writeLater_;
  ReportStyleRegistry styles_;
};

}  // namespace Ruvex::Excel::Report
