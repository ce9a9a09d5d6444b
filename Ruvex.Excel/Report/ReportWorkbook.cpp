/*
 * Assembles a report workbook as a zip package: content types, relationships, workbook, theme,
 * worksheets and styles. Save drives it all, streaming each sheet into the archive and writing the
 * styles last, since writing sheets is what fills the style registry. Sheets come from sheets_
 * first and then from the later names, whose contents are either filled one at a time or written
 * by a callback during Save. Parts refer to each other by sheet number and rId alone, so the
 * methods here must number them alike.
 */
#include "Ruvex.Excel/Report/ReportWorkbook.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Report/Markup.h"

std::string_view RuvexResource_Ruvex_Excel_Report_theme1_xml();

namespace Ruvex::Excel::Report {

namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kRelationshipsOpen =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
constexpr std::string_view kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

std::string Number(std::size_t n) { return std::to_string(n); }

}  // namespace

// The first four bases are the counts of fixed entries that StylesXml puts before the registered
// ones: one font, two fills, one border, one cell format. Adding a fixed entry there without
// raising its base here would shift every index already written into the cells. Custom number
// formats get ids from 176 up. A new workbook already has one sheet.
ReportWorkbook::ReportWorkbook() : styles_(1, 2, 1, 1, 176) { sheets_.emplace_back("result"); }

ReportSheet& ReportWorkbook::AddSheet(std::string name) { return sheets_.emplace_back(std::move(name)); }

// Replaces whatever later sheets were set before, in either way: clearing the other callback keeps
// just one of the two in force, and Save relies on that.
void ReportWorkbook::SetSheetsFilledWhenSaved(std::vector<std::string> names, SheetFiller fill) {
  laterNames_ = std::move(names);
  fillLater_ = std::move(fill);
  writeLater_ = nullptr;
}

void ReportWorkbook::SetSheetsWrittenWhenSaved(std::vector<std::string> names, SheetWriter write) {
  laterNames_ = std::move(names);
  fillLater_ = nullptr;
  writeLater_ = std::move(write);
}

// One index runs over both lists. With 2 sheets in sheets_, index 2 is the first later name; an
// index past both lists throws std::out_of_range.
const std::string& ReportWorkbook::SheetName(std::size_t i) const {
  return i < sheets_.size() ? sheets_[i].Name : laterNames_.at(i - sheets_.size());
}

std::string ReportWorkbook::Escape(std::string_view text) { return Markup::Escape(text); }

// Drops the characters that Excel forbids in sheet names, so "a/b:c" becomes "abc". Going byte by
// byte is sound for UTF-8, because these are all ASCII and never occur inside a longer sequence. A
// name with nothing left becomes "result".
std::string ReportWorkbook::SanitizeSheetName(std::string_view name) {
  std::string kept;
  kept.reserve(name.size());
  for (const char c : name) {
    switch (c) {
      case '/':
      case '*':
      case ':':
      case '?':
      case '[':
      case '\\':
      case ']':
        break;
      default:
        kept += c;
    }
  }
  if (kept.empty()) return "result";
  // Excel allows 31 characters in a sheet name, counted here in UTF-16 units and not in bytes.
  if (Core::Text::Utf16Length(kept) >= 32) return Core::Text::TruncateUtf16(kept, 31);
  return kept;
}

// Builds the location of a link within the workbook. The name is sanitised exactly as in
// WorkbookXml, or the link would miss its sheet, and apostrophes are doubled inside the quotes:
// Bob's with A1 gives 'Bob''s'!A1.
std::string ReportWorkbook::SheetLocation(std::string_view sheetName, std::string_view cellRef) {
  std::string location = "'";
  for (const char c : SanitizeSheetName(sheetName)) {
    location += c;
    if (c == '\'') location += '\'';
  }
  location += "'!";
  location += cellRef;
  return location;
}

std::string ReportWorkbook::ThemeXml() {
  std::string_view theme = RuvexResource_Ruvex_Excel_Report_theme1_xml();
  if (theme.empty()) throw std::logic_error("theme1.xml resource not found");
  // A byte order mark is cut off, so that the part starts with its XML declaration.
  if (theme.starts_with("\xEF\xBB\xBF")) theme.remove_prefix(3);
  return std::string(theme);
}

// Each sheet needs its own override, since the default for xml is only the generic type.
// Relationship parts are covered by the default for rels, so sheets with and without links need no
// distinction here.
std::string ReportWorkbook::ContentTypesXml() const {
  std::string out(kDeclaration);
  out +=
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
  for (std::size_t n = 1; n <= SheetCount(); ++n) {
    out += R"(<Override PartName="/xl/worksheets/sheet)" + Number(n) +
           R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
  }
  out +=
      R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
      R"(<Override PartName="/xl/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>)"
      R"(</Types>)";
  return out;
}

// Sheet n refers to relationship rId n, which WorkbookRelsXml points at sheet n's part. Later
// sheets are listed by name before their contents exist.
std::string ReportWorkbook::WorkbookXml() const {
  std::string out(kDeclaration);
  out += R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<bookViews><workbookView/></bookViews><sheets>)";
  for (std::size_t n = 1; n <= SheetCount(); ++n) {
    out += R"(<sheet name=")" + Escape(SanitizeSheetName(SheetName(n - 1))) + R"(" sheetId=")" + Number(n) +
           R"(" r:id="rId)" + Number(n) + R"("/>)";
  }
  out += "</sheets></workbook>";
  return out;
}

// Sheets take the first ids and the two shared parts follow: with 2 sheets, styles is rId3 and the
// theme rId4.
std::string ReportWorkbook::WorkbookRelsXml() const {
  std::string out(kDeclaration);
  out += kRelationshipsOpen;
  for (std::size_t n = 1; n <= SheetCount(); ++n) {
    out +=
        R"(<Relationship Id="rId)" + Number(n) +
        R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)" +
        Number(n) + R"(.xml"/>)";
  }
  out += R"(<Relationship Id="rId)" + Number(SheetCount() + 1) +
         R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
  out +=
      R"(<Relationship Id="rId)" + Number(SheetCount() + 2) +
      R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/>)";
  out += "</Relationships>";
  return out;
}

// `targets` is called once with a visitor and must pass the link targets in the order in which the
// sheet wrote its links. Ids are counted from 1 here, independently of the sheet, so order is all
// that ties a target to its cell.
void ReportWorkbook::WriteLinkRelsXml(
    const std::function<void(const std::function<void(const std::string&)>&)>& targets,
    const ReportSheet::TextWriter& write) {
  // An index of thousands of files links every copy: written in chunks.
  constexpr std::size_t kRelsChunk = 1 << 16;
  std::string out(kDeclaration);
  out += kRelationshipsOpen;
  std::size_t j = 0;
  targets([&](const std::string& target) {
    out += R"(<Relationship Id="rId)" + Number(++j) +
           R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target=")";
    Markup::AppendEscaped(out, target);
    out += R"(" TargetMode="External"/>)";
    if (out.size() >= kRelsChunk) {
      write(out);
      out.clear();
    }
  });
  out += "</Relationships>";
  // The rest goes out even when no chunk was full, and always includes the closing tag.
  write(out);
}

// Complete only once every sheet has been written, because the lists come from the registry. Each
// count is the registered entries plus the fixed ones written just ahead of them, which must agree
// with the bases given in the constructor.
std::string ReportWorkbook::StylesXml() const {
  std::string out(kDeclaration);
  out += R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  const auto numFmts = styles_.NumFmts();
  // The element is left out when no custom format was registered; the built-in ones need no entry.
  if (!numFmts.empty()) {
    out += R"(<numFmts count=")" + Number(numFmts.size()) + R"(">)";
    for (const auto& [id, code] : numFmts) {
      out += R"(<numFmt numFmtId=")" + std::to_string(id) + R"(" formatCode=")" + Escape(code) + R"("/>)";
    }
    out += "</numFmts>";
  }
  out += R"(<fonts count=")" + Number(styles_.Fonts().size() + 1) + R"(">)";
  out +=
      R"(<font><sz val="11"/><color theme="1"/><name val="Yu Gothic"/><family val="2"/><scheme val="minor"/></font>)";
  for (const auto& font : styles_.Fonts()) out += font;
  out += "</fonts>";
  out += R"(<fills count=")" + Number(styles_.Fills().size() + 2) + R"(">)";
  out += R"(<fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)";
  for (const auto& fill : styles_.Fills()) out += fill;
  out += "</fills>";
  out += R"(<borders count=")" + Number(styles_.Borders().size() + 1) + R"(">)";
  out += R"(<border><left/><right/><top/><bottom/><diagonal/></border>)";
  for (const auto& border : styles_.Borders()) out += border;
  out +=
      R"(</borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"><alignment vertical="center"/></xf></cellStyleXfs>)";
  out += R"(<cellXfs count=")" + Number(styles_.CellFormats().size() + 1) + R"(">)";
  out +=
      R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1"><alignment vertical="center"/></xf>)";
  for (const auto& xf : styles_.CellFormats()) out += xf;
  out +=
      R"(</cellXfs><cellStyles count="1"><cellStyle name="標準" xfId="0" builtinId="0"/></cellStyles>)"
      R"(<dxfs count="3"><dxf><font><b/><i val="0"/><color rgb="FFFF0000"/></font></dxf>)"
      R"(<dxf><fill><patternFill><bgColor theme="9" tint="0.59996337778862885"/></patternFill></fill></dxf>)"
      R"(<dxf><font><b val="0"/><i val="0"/><color theme="9" tint="0.59996337778862885"/></font></dxf></dxfs></styleSheet>)";
  return out;
}

void ReportWorkbook::WriteEntry(Formats::ZipWriter& archive, const std::string& name, std::string_view text) {
  archive.AddEntry(name, text, Formats::ZipMethod::Deflate);
}

void ReportWorkbook::Save(const std::string& path) {
  if (path.empty()) throw Core::Common::ArgumentException("path", "The path is empty.");
  // Refuse early, before any work; the final move refuses again should the
  // file appear meanwhile.
  struct stat existing;
  // lstat does not follow links, so a symbolic link at the path counts as existing even when its
  // target is missing.
  if (::lstat(path.c_str(), &existing) == 0) {
    throw std::system_error(EEXIST, std::generic_category(), "cannot write the report to " + path);
  }
  Formats::TemporaryFileSink sink(path);
  // The fastest level: a report of 100,000 differences is some 40 MB of
  // markup, which the default level alone needs about half a second for;
  // the file is about a third larger.
  Formats::ZipWriter archive(sink, Formats::ZipWriter::DosEpoch, Formats::ZipWriter::FastestDeflateLevel);

  // These parts depend only on the names and number of sheets, so they can be written before any
  // sheet is.
  WriteEntry(archive, "[Content_Types].xml", ContentTypesXml());
  WriteEntry(archive, "_rels/.rels", kPackageRels);
  WriteEntry(archive, "xl/workbook.xml", WorkbookXml());
  WriteEntry(archive, "xl/_rels/workbook.xml.rels", WorkbookRelsXml());
  WriteEntry(archive, "xl/theme/theme1.xml", ThemeXml());

  // Number of the sheet being written, shared by sheets_ and the filled later sheets, so part
  // names run on without a gap. It has to match the numbering in ContentTypesXml and
  // WorkbookRelsXml.
  std::int32_t n = 0;
  auto write = [&](const ReportSheet& sheet) {
    ++n;
    // Links are read from the rows while written, never gathered: an index
    // of thousands of files holds four per row.
    const std::string number = std::to_string(n);
    archive.BeginEntry("xl/worksheets/sheet" + number + ".xml", Formats::ZipMethod::Deflate);
    // Only the first sheet is marked as selected. Passing styles_ registers the sheet's formats as
    // its cells are written.
    const std::size_t externalLinks =
        sheet.WriteSheetXml(styles_, n == 1, [&](std::string_view chunk) { archive.Write(chunk); });
    archive.EndEntry();
    // The archive takes one entry at a time, so the links follow after the sheet's own entry has
    // ended, by walking the rows again. A sheet without external links gets no relationships part.
    if (externalLinks > 0) {
      archive.BeginEntry("xl/worksheets/_rels/sheet" + number + ".xml.rels", Formats::ZipMethod::Deflate);
      WriteLinkRelsXml([&](const auto& visit) { sheet.ForEachExternalTarget(visit); },
                       [&](std::string_view chunk) { archive.Write(chunk); });
      archive.EndEntry();
    }
  };
  for (const ReportSheet& sheet : sheets_) write(sheet);
  if (fillLater_) {
    for (std::size_t i = 0; i < laterNames_.size(); ++i) {
      // Lives for one turn of the loop, so that only one filled sheet is held in memory at a time.
      ReportSheet sheet(laterNames_[i]);
      fillLater_(i, sheet);
      write(sheet);
    }
  } else if (writeLater_) {
    // Part number of the first later sheet: with 2 sheets in sheets_, later sheet 0 becomes
    // sheet3.xml.
    const std::size_t first = sheets_.size() + 1;
    std::size_t begun = 0;
    SheetParts parts{[&](std::size_t i, bool rels) {
                       // `i` counts the later sheets from 0. An index beyond the names is refused,
                       // as the workbook part would not list such a sheet.
                       if (i >= laterNames_.size()) throw std::out_of_range("later sheet");
                       begun = std::max(begun, i + 1);
                       const std::string number = std::to_string(first + i);
                       archive.BeginEntry(rels ? "xl/worksheets/_rels/sheet" + number + ".xml.rels"
                                               : "xl/worksheets/sheet" + number + ".xml",
                                          Formats::ZipMethod::Deflate);
                     },
                     [&](std::string_view chunk) { archive.Write(chunk); }, [&] { archive.EndEntry(); }};
    // The callback gets the registry as well, so that formats it registers reach the styles part
    // written below.
    writeLater_(styles_, parts);
    // The workbook lists every later sheet: one never written would leave it broken.
    if (begun != laterNames_.size()) throw std::logic_error("a later sheet was not written");
  }
  // Must stay behind all sheets: a format registered after this point would have an index in a
  // cell but no entry in the styles.
  WriteEntry(archive, "xl/styles.xml", StylesXml());
  archive.Finish();
  // Comes last, once the archive has been finished. An exception thrown earlier leaves this
  // function without committing the file.
  sink.Commit();
}

}  // namespace Ruvex::Excel::Report
