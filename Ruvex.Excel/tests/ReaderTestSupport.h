/*
 * Lets reader tests make workbooks in memory instead of keeping a fixture for each case.
 * MinimalPackage yields a map from part name to XML text, ZipBytes packs such a map into file
 * bytes, and At picks a cell out of a sheet once it has been read. ReportedTags is independent of
 * these: it occupies the shared failure hook for its lifetime, so that a test can assert which
 * failures were reported.
 */
#pragma once
// Helpers for tests that read workbooks: fixture paths, temporary packages
// written from hand-made parts, and cell lookup.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/tests/TempFolder.h"

#include <mutex>

#include "Ruvex.Core/Common/CaughtFailures.h"

namespace Ruvex::Excel::Testing {

inline std::string Fixture(const std::string& name) { return std::string(RUVEX_FIXTURES_DIR) + "/" + name; }

inline std::string ZipBytes(const std::map<std::string, std::string>& parts) {
  Formats::StringSink sink;
  Formats::ZipWriter zip(sink);
  for (const auto& [name, text] : parts) zip.AddEntry(name, text);
  // Finish writes the closing directory of the archive, so it must come before the bytes are
  // taken.
  zip.Finish();
  return sink.Take();
}

inline constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A minimal workbook package: one worksheet per (name, sheet XML body inside
// <worksheet>), plus extra parts that replace or add to the defaults.
inline std::map<std::string, std::string> MinimalPackage(const std::vector<std::pair<std::string, std::string>>& sheets,
                                                         const std::map<std::string, std::string>& extra = {}) {
  const std::string r = std::string(kRel) + "/";
  std::map<std::string, std::string> parts;
  parts["_rels/.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      r + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  std::string list, rels;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // One number ties the pieces together: the second sheet gets sheetId 2, rId2 and sheet2.xml.
    std::string n = std::to_string(i + 1);
    // The name goes into the attribute unescaped, so callers pass text that is already valid
    // there.
    list += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + r + "worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    parts["xl/worksheets/sheet" + n + ".xml"] =
        std::string("<worksheet xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\">" + sheets[i].second + "</worksheet>";
  }
  // These two ids cannot clash with the numbered ones. The parts they point to are not among the
  // defaults; a test that needs shared strings or styles passes them in extra.
  rels += "<Relationship Id=\"rIdS\" Type=\"" + r + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  rels += "<Relationship Id=\"rIdY\" Type=\"" + r + "styles\" Target=\"styles.xml\"/>";
  parts["xl/workbook.xml"] = std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>" + list +
                             "</sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
      "</Relationships>";
  for (const auto& [k, v] : extra) {
    // An empty text removes a default part, which lets a test build a package that lacks it.
    if (v.empty()) {
      parts.erase(k);
    } else {
      parts[k] = v;
    }
  }
  return parts;
}

// Returns the first cell with that address, or null if there is none. The sheet must outlive the
// pointer.
inline const Core::Model::Cell* At(const Core::Model::Sheet& sheet, const std::string& address) {
  for (const auto& cell : sheet.Cells()) {
    if (cell.Address() == address) return &cell;
  }
  return nullptr;
}

// Collects the step tags handed to the failure hook while it lives.
class ReportedTags {
 public:
  // The handler captures this object and may run on another thread, hence the lock. The tag is
  // copied because a view need not outlive the call.
  ReportedTags() {
    Core::Common::CaughtFailures::SetHandler([this](std::exception_ptr, std::string_view tag) {
      std::lock_guard lock(mutex_);
      tags_.emplace_back(tag);
    });
  }
  // Leaves an empty handler, not the one set before, so the lifetimes of two collectors must not
  // overlap.
  ~ReportedTags() { Core::Common::CaughtFailures::SetHandler({}); }
  std::vector<std::string> Tags() {
    std::lock_guard lock(mutex_);
    return tags_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> tags_;
};

}  // namespace Ruvex::Excel::Testing
