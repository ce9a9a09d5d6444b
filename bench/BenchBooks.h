/*
 * Turns a table of strings into a minimal .xlsx package on disk. WriteBook builds the worksheet
 * XML and passes it as a callback to WritePackage, which writes the fixed parts first, opens the
 * sheet entry, runs the callback and then closes the archive. The table carries no cell types, so
 * the text of each value alone decides how it is stored.
 */
#pragma once
// One-sheet workbooks written with the project's zip writer, for the run benchmarks.

#include <filesystem>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"

namespace BenchBooks {

namespace fs = std::filesystem;
using Ruvex::Excel::Formats::TemporaryFileSink;
using Ruvex::Excel::Formats::ZipWriter;

// Escapes for element text only: quotes pass unchanged, so the result does not suit attribute
// values. One pass over the input means the ampersand of an inserted entity is not escaped again.
inline std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

// A one-sheet package whose sheet part `writeSheet` writes whole.
template <class WriteSheet>
void WritePackage(const fs::path& path, WriteSheet writeSheet) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  TemporaryFileSink sink(path.string());
  ZipWriter zip(sink);
  zip.AddEntry("[Content_Types].xml",
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
  zip.AddEntry("_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                  "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  // The sheet's r:id must equal the Id of the worksheet relationship in workbook.xml.rels, here
  // rId1.
  zip.AddEntry("xl/workbook.xml",
               "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                   "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  zip.AddEntry("xl/_rels/workbook.xml.rels",
               "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                   "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
                   "/styles\" Target=\"styles.xml\"/></Relationships>");
  // Cells written without a style index use the single cellXfs entry, number 0. Spreadsheet
  // programs reserve the first two fills for none and gray125, so both are present.
  zip.AddEntry(
      "xl/styles.xml",
      "<styleSheet xmlns=\"" + main +
          "\"><fonts count=\"1\"><font><sz val=\"11\"/></font></fonts><fills "
          "count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
          "</fill></fills><borders count=\"1\"><border/></borders><cellXfs count=\"1\"><xf fontId=\"0\"/>"
          "</cellXfs></styleSheet>");
  // The callback may write in many pieces while the entry is open. If it throws, Commit is not
  // reached.
  zip.BeginEntry("xl/worksheets/sheet1.xml");
  writeSheet(zip, main);
  zip.EndEntry();
  zip.Finish();
  sink.Commit();
}

inline void WriteBook(const fs::path& path, const std::vector<std::vector<std::string>>& rows) {
  WritePackage(path, [&](ZipWriter& zip, const std::string& main) {
    zip.Write("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + main +
              "\"><sheetData>");
    std::string line;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      // XML rows count from 1, so index 0 becomes row 1. Reassigning the buffer here keeps it to
      // one row's XML at a time.
      line = "<row r=\"" + std::to_string(r + 1) + "\">";
      for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
        const std::string& value = rows[r][c];
        const std::string address = Ruvex::Core::Model::A1::ToAddress(r, c);
        // Digits and dots alone make a number: "12.5" goes into a plain value, while "2024-3-7"
        // (hyphens), "ID7" and an empty string become inline strings.
        const bool number = !value.empty() && value.find_first_not_of("0123456789.") == std::string::npos;
        if (number)
          line += "<c r=\"" + address + "\"><v>" + value + "</v></c>";
        else
          line += "<c r=\"" + address + "\" t=\"inlineStr\"><is><t>" + XmlEscaped(value) + "</t></is></c>";
      }
      line += "</row>";
      zip.Write(line);
    }
    zip.Write("</sheetData></worksheet>");
  });
}

}  // namespace BenchBooks
