#pragma once
// What formula tokens of a BIFF8 workbook refer to by index: the sheet names
// (BOUNDSHEET), the referenced books (SUPBOOK, with their sheets and external
// names), the EXTERNSHEET entries that tie a 3-D reference to a book and its
// sheets, and the defined names (NAME). Built from the globals records; the
// formula renderer resolves every index through it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

struct XlsNameRecord {
  std::uint16_t Flags = 0;        // 0x0001 hidden, 0x0020 built-in
  std::uint16_t SheetNumber = 0;  // 1-based sheet the name is local to; 0 for the workbook
  std::string Text;               // the name, or the built-in name's text
  std::string Tokens;             // rgce
  std::string Extra;              // the extra data after rgce

  bool IsHidden() const noexcept { return (Flags & 0x0001) != 0; }
  bool IsBuiltIn() const noexcept { return (Flags & 0x0020) != 0; }
  // Raises XlsRecordException when the body is too short for what it declares.
  static XlsNameRecord Parse(const BiffRecord& record);
  static std::string BuiltInText(std::uint8_t code);
};

struct XlsSupBook {
  enum class Kind { Internal, AddIn, External };
  Kind Type = Kind::External;
  std::string Path;  // external books: the decoded path, "\" between folders
  std::vector<std::string> Sheets;
  std::vector<std::string> ExternNames;
};

struct XlsExternSheet {
  std::uint16_t SupBook = 0;
  std::uint16_t FirstSheet = 0;
  std::uint16_t LastSheet = 0;
};

class XlsLinkTable {
 public:
  // Records in stream order: BOUNDSHEET, SUPBOOK, EXTERNNAME, EXTERNSHEET and
  // NAME. Malformed link records raise XlsRecordException.
  void Add(const BiffRecord& record);

  const std::vector<std::string>& SheetNames() const noexcept { return sheets_; }
  const std::vector<XlsNameRecord>& Names() const noexcept { return names_; }
  const std::vector<XlsSupBook>& SupBooks() const noexcept { return books_; }
  const std::vector<XlsExternSheet>& ExternSheets() const noexcept { return externSheets_; }

  // The entry of an EXTERNSHEET index and its book; raise XlsFormulaException when unknown.
  const XlsExternSheet& ExternSheet(std::uint16_t ixti) const;
  const XlsSupBook& BookOf(const XlsExternSheet& entry) const;

  // The BOUNDSHEET name of a BIFF8 sheet record body.
  static std::string BoundSheetName(const BiffRecord& record);
  // An encoded book path ("\x01" C "\x03" dir ...) as the user sees it.
  static std::string DecodeBookPath(std::u16string_view encoded);

 private:
  std::vector<std::string> sheets_;
  std::vector<XlsNameRecord> names_;
  std::vector<XlsSupBook> books_;
  std::vector<XlsExternSheet> externSheets_;
};

}  // namespace Ruvex::Excel::Xls
