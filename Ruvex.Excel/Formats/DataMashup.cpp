/*
 * Cuts the zip package out of a DataMashup stream and turns its formula entries into UTF-8 text.
 * PackageParts checks the 8-byte header and returns a view into the caller's bytes, so those must
 * outlive it. FormulaDocuments copies that view into a string shared with the archive, then
 * filters the entries by name, sorts them and decodes each by its byte-order mark.
 */
#include "Ruvex.Excel/Formats/DataMashup.h"

#include "Ruvex.Excel/Formats/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"

namespace Ruvex::Excel::Formats {

namespace {

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  // Halving the size drops an odd last byte, which keeps the reads below in bounds.
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  return Core::Text::FromUtf16(units);
}

std::string FromUtf32(std::string_view bytes, bool bigEndian) {
  std::string out;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t cp = 0;
    for (int k = 0; k < 4; ++k) {
      // The bytes are taken from the most significant down, so little-endian input is read at
      // offsets 3, 2, 1, 0. One to three bytes left at the end are ignored.
      const std::size_t at = i + static_cast<std::size_t>(bigEndian ? k : 3 - k);
      cp = (cp << 8) | static_cast<unsigned char>(bytes[at]);
    }
    Core::Text::AppendUtf8(out, static_cast<char32_t>(cp));
  }
  return out;
}

// UTF-8 unless a byte-order mark names another Unicode form; the mark is dropped.
std::string DecodeText(std::string_view b) {
  using namespace std::string_view_literals;
  if (std::string_view(b).starts_with("\xEF\xBB\xBF"sv)) return Core::Text::SanitizeUtf8(b.substr(3));
  // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so it must be tested first. The
  // sv suffix keeps the zero bytes, at which a plain literal would end.
  if (std::string_view(b).starts_with("\xFF\xFE\x00\x00"sv)) return FromUtf32(b.substr(4), false);
  if (std::string_view(b).starts_with("\x00\x00\xFE\xFF"sv)) return FromUtf32(b.substr(4), true);
  if (std::string_view(b).starts_with("\xFF\xFE"sv)) return FromUtf16(b.substr(2), false);
  if (std::string_view(b).starts_with("\xFE\xFF"sv)) return FromUtf16(b.substr(2), true);
  return Core::Text::SanitizeUtf8(b);
}

}  // namespace

std::string_view DataMashup::PackageParts(std::string_view binary) {
  if (binary.size() < 8) throw BrokenDataMashupException("DataMashup stream shorter than its header");
  const std::uint32_t version = LoadU32(binary, 0);
  if (version != 0) throw InvalidDataException("DataMashup の版 " + std::to_string(version) + " は未対応です。");
  const std::uint32_t length = LoadU32(binary, 4);
  // The size check above keeps this subtraction from wrapping. Bytes after the package parts are
  // allowed.
  if (length > binary.size() - 8) throw BrokenDataMashupException("DataMashup package parts run past the end");
  return binary.substr(8, length);
}

bool DataMashup::IsFormulaDocument(std::string_view name) {
  constexpr std::string_view folder = "formulas/";
  // The shortest name that passes is "formulas/.m", with 11 characters.
  if (name.size() < folder.size() + 2) return false;
  return Core::Text::StartsWithIgnoreAsciiCase(name, folder) && Core::Text::EndsWithIgnoreAsciiCase(name, ".m");
}

std::vector<MashupDocument> DataMashup::FormulaDocuments(std::string_view packageParts) {
  auto archive = ZipArchive::FromBytes(std::make_shared<const std::string>(packageParts));
  std::vector<const ZipEntryInfo*> entries;
  for (const ZipEntryInfo& e : archive->Entries()) {
    if (IsFormulaDocument(e.Name)) entries.push_back(&e);
  }
  // A stable sort leaves entries of the same name in archive order.
  std::stable_sort(entries.begin(), entries.end(), [](const ZipEntryInfo* a, const ZipEntryInfo* b) {
    return Core::Text::CompareUtf16Ordinal(a->Name, b->Name) < 0;
  });
  std::vector<MashupDocument> out;
  for (const ZipEntryInfo* e : entries) out.push_back({e->Name, DecodeText(archive->ReadAll(*e, DocumentLimit))});
  return out;
}

}  // namespace Ruvex::Excel::Formats
