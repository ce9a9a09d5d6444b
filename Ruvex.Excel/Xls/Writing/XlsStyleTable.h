#pragma once
// The cell styles (XF), fonts (FONT) and number formats (FORMAT) of an
// editable legacy workbook, as views over its globals records: reading and
// changing fields in place, adding records after the last of their kind,
// removing XF records. `XlsXf` names the fields of one XF body.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Excel/Xls/Writing/XlsBook.h"

namespace Ruvex::Excel::Xls {

// Fields of a BIFF8 XF body (20 bytes); callers pass a body of that length.
struct XlsXf {
  static constexpr std::size_t Size = 20;
  static std::uint16_t Font(const std::string& xf);
  static void SetFont(std::string& xf, std::uint16_t font);
  static std::uint16_t Format(const std::string& xf);
  static void SetFormat(std::string& xf, std::uint16_t format);
  static bool IsStyleXf(const std::string& xf);
  static std::uint16_t Parent(const std::string& xf);
  static void SetParent(std::string& xf, std::uint16_t parent);
  static std::uint8_t FillPattern(const std::string& xf);
  static void SetFillPattern(std::string& xf, std::uint8_t pattern);
  static std::uint8_t FillFore(const std::string& xf);
  static std::uint8_t FillBack(const std::string& xf);
  static void SetFillFore(std::string& xf, std::uint8_t icv);
  static void SetFillBack(std::string& xf, std::uint8_t icv);
  // Left, right, top, bottom and diagonal border colours all at once.
  static void SetBorderColors(std::string& xf, std::uint8_t icv);
  // Every colour the XF names: fill and the five borders.
  static std::vector<std::uint8_t> Colors(const std::string& xf);
  // The body of a new cell XF: font 0, format 0, parent 0, no fill, no borders.
  static std::string Default();
};

class XlsStyleTable {
 public:
  explicit XlsStyleTable(XlsBook& book);

  std::size_t XfCount() const noexcept { return xfs_.size(); }
  std::string& Xf(std::size_t index);
  // A new XF after the last one; gives its index.
  std::uint16_t AddXf(std::string body);
  void RemoveXf(std::size_t index);

  // FONT records: index 4 does not exist, so index i > 4 is record i - 1.
  std::size_t FontRecordCount() const noexcept { return fonts_.size(); }
  bool HasFont(std::size_t index) const noexcept;
  std::string& Font(std::size_t index);
  std::uint16_t AddFont(std::string body);

  // The text of a number format: its FORMAT record, or the built-in text of
  // the formats that carry a colour; none for other built-in formats.
  std::optional<std::string> FormatText(std::uint16_t format) const;
  // The index of a format text, adding a FORMAT record when the text is new.
  std::uint16_t FormatIndex(const std::string& text);

  // Bodies of the STYLE records.
  std::vector<std::string*> StyleRecords();

 private:
  void Reindex();
  XlsBook& book_;
  std::vector<std::size_t> xfs_, fonts_, formats_;  // record indexes in the globals
};

}  // namespace Ruvex::Excel::Xls
