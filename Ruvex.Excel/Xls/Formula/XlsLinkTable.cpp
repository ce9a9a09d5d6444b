/*
 * Gathers link records into four lists and answers index lookups on them. Add is called once per
 * record in stream order, and that order matters: a position in a list is the index that tokens
 * and other records use, and an external name joins the book added last. A reference is then
 * resolved in two steps, from ExternSheet to BookOf. Other record types are ignored.
 */
#include "Ruvex.Excel/Xls/Formula/XlsLinkTable.h"

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Xls/Formula/Ptg.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"

namespace Ruvex::Excel::Xls {

// The code is the position in the table, so the order of the entries must not change: 6 gives
// "Print_Area", and 14, the first code past the end, gives "Unknown_14".
std::string XlsNameRecord::BuiltInText(std::uint8_t code) {
  static constexpr std::string_view kNames[] = {
      "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",        "Database",
      "Criteria",         "Print_Area",      "Print_Titles", "Recorder",       "Data_Form",
      "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase"};
  if (code < std::size(kNames)) return std::string(kNames[code]);
  return "Unknown_" + std::to_string(code);
}

// The fields are read strictly in sequence, as each read moves the position. Both lengths come
// early, but the name and then the formula bytes follow the fixed part.
XlsNameRecord XlsNameRecord::Parse(const BiffRecord& record) {
  BiffFragments in(record);
  XlsNameRecord n;
  n.Flags = in.U16();
  in.U8();  // keyboard shortcut
  const std::uint8_t count = in.U8();
  const std::uint16_t cce = in.U16();
  in.U16();
  n.SheetNumber = in.U16();
  in.Skip(4);
  if (count > 0) {
    const std::uint8_t flags = in.U8();
    std::u16string units;
    in.AppendCharacters(units, count, (flags & 0x01) != 0);
    // A built-in name is stored as a single character whose value is its code, not as readable
    // text.
    if (n.IsBuiltIn() && !units.empty()) {
      n.Text = BuiltInText(static_cast<std::uint8_t>(units[0]));
    } else {
      n.Text = Core::Text::FromUtf16(units);
    }
  }
  // The read is capped at what the record still holds, and the shortfall is then reported as an
  // error.
  n.Tokens = in.Bytes(std::min<std::size_t>(cce, in.Left()));
  if (n.Tokens.size() < cce) throw XlsRecordException("NAME formula passes the end of its record");
  n.Extra = in.Bytes(in.Left());
  return n;
}

std::string XlsLinkTable::BoundSheetName(const BiffRecord& record) {
  BiffFragments in(record);
  in.Skip(6);  // stream position, visibility, type
  return in.ShortUnicodeString();
}

// Without a leading 0x01 the text is not encoded and is returned as it is. Otherwise control
// characters are replaced: after the marker, 0x01 C, dir, 0x03, b becomes C:\dir\b.
std::string XlsLinkTable::DecodeBookPath(std::u16string_view encoded) {
  if (encoded.empty() || encoded[0] != 0x01) return Core::Text::FromUtf16(encoded);
  std::u16string out;
  for (std::size_t i = 1; i < encoded.size(); ++i) {
    const char16_t c = encoded[i];
    switch (c) {
      case 0x01:  // a volume: a drive letter, or "@" for a UNC server
        if (i + 1 < encoded.size()) {
          const char16_t drive = encoded[++i];
          if (drive == u'@') {
            out += u"\\\\";
          } else {
            out += drive;
            out += u':';
            // A folder separator that follows adds its own backslash, so adding one here as well
            // would double it.
            if (i + 1 >= encoded.size() || encoded[i + 1] != 0x03) out += u'\\';
          }
        }
        break;
      case 0x02:  // the volume of the referencing book
        out += u'\\';
        break;
      case 0x03:  // a folder separator
        out += u'\\';
        break;
      case 0x04:  // the parent folder
        out += u"..\\";
        break;
      case 0x05:  // a long volume name: its length, then the name
        if (i + 1 < encoded.size()) {
          const std::size_t n = encoded[++i];
          // The stated length is limited to the characters left. Moving i by the same amount puts
          // it on the last character of the name, and the loop steps past it.
          const std::size_t take = std::min(n, encoded.size() - i - 1);
          out += u"\\\\";
          out.append(encoded.substr(i + 1, take));
          out += u'\\';
          i += take;
        }
        break;
      case 0x06:
      case 0x07:
      case 0x08:  // start-up and library folders: left out
        break;
      default:
        out += c;
    }
  }
  return Core::Text::FromUtf16(out);
}

void XlsLinkTable::Add(const BiffRecord& record) {
  switch (record.Sid) {
    case Sid::BoundSheet:
      sheets_.push_back(BoundSheetName(record));
      break;
    case Sid::Name:
      names_.push_back(XlsNameRecord::Parse(record));
      break;
    case Sid::SupBook: {
      BiffFragments in(record);
      XlsSupBook book;
      const std::uint16_t sheetCount = in.U16();
      // This field has two uses: two fixed values mark the workbook itself and add-ins, and any
      // other value is the number of characters in the path.
      const std::uint16_t marker = in.U16();
      if (marker == 0x0401) {
        book.Type = XlsSupBook::Kind::Internal;
      } else if (marker == 0x3A01) {
        book.Type = XlsSupBook::Kind::AddIn;
      } else {
        const std::uint8_t flags = in.U8();
        std::u16string path;
        in.AppendCharacters(path, marker, (flags & 0x01) != 0);
        book.Path = DecodeBookPath(path);
        // The list may end up shorter than sheetCount if the record ends early, so users of Sheets
        // check its size.
        for (std::uint16_t i = 0; i < sheetCount && !in.AtEnd(); ++i) book.Sheets.push_back(in.UnicodeString());
      }
      // Books of each kind are stored, because EXTERNSHEET entries refer to them by position.
      books_.push_back(std::move(book));
      break;
    }
    case Sid::ExternName: {
      if (books_.empty()) throw XlsRecordException("EXTERNNAME without a SUPBOOK before it");
      BiffFragments in(record);
      in.Skip(6);  // flags and the reserved or sheet fields
      books_.back().ExternNames.push_back(in.ShortUnicodeString());
      break;
    }
    case Sid::ExternSheet: {
      BiffFragments in(record);
      const std::uint16_t count = in.U16();
      // An entry is three 16-bit fields, so 2 entries need 12 bytes. Checking before the loop
      // means a short record adds no entries at all.
      if (static_cast<std::size_t>(count) * 6 > in.Left()) {
        throw XlsRecordException("EXTERNSHEET lists more entries than it holds");
      }
      for (std::uint16_t i = 0; i < count; ++i) {
        XlsExternSheet e;
        e.SupBook = in.U16();
        e.FirstSheet = in.U16();
        e.LastSheet = in.U16();
        externSheets_.push_back(e);
      }
      break;
    }
    default:
      break;
  }
}

const XlsExternSheet& XlsLinkTable::ExternSheet(std::uint16_t ixti) const {
  if (ixti >= externSheets_.size()) throw XlsFormulaException("EXTERNSHEET index out of range");
  return externSheets_[ixti];
}

// Add stores the book index without checking it, so a bad one is caught here, when a formula uses
// it.
const XlsSupBook& XlsLinkTable::BookOf(const XlsExternSheet& entry) const {
  if (entry.SupBook >= books_.size()) throw XlsFormulaException("SUPBOOK index out of range");
  return books_[entry.SupBook];
}

}  // namespace Ruvex::Excel::Xls
