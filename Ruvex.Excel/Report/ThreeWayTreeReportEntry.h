#pragma once
// One row of a three-way folder or tree report index: a folder or a workbook
// file with its names, output copies and folders on O, A and B, the file's
// three-way mark, what could not be read, and the book comparison to report
// on a sheet of its own. Collected by the runner in depth-first order, as the
// two-way entries are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Excel/Report/TreeReportEntry.h"

namespace Ruvex::Excel::Report {

struct ThreeWayTreeReportEntry {
  using OptText = std::optional<std::string>;

  std::int32_t Depth = 0;  // 0 directly under the top folders
  TreeReportEntryKind Kind = TreeReportEntryKind::File;
  std::string DirId;        // the folder's ID (a file's: its folder's); empty in a flat comparison
  std::int32_t FileNo = 0;  // the file's number in its folder; 0 for folders
  OptText NameO, NameA, NameB;
  std::optional<Core::Comparison::ThreeWay::ThreeWayMark> Mark;  // files only
  std::vector<char> UnreadSides;                                 // 'O', 'A', 'B': unreadable workbooks
  std::vector<char> VirtualSides;                                // sides whose folder is unreadable
  std::optional<Core::Comparison::ThreeWay::ThreeWayMissing> Missing;
  OptText OutputO, OutputA, OutputB;  // file: its output copies; folder: its output folders
  OptText Note;                       // an error text or the file's unread notes
  Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr Detail;  // shown on a sheet of its own
  OptText SrcO, SrcA, SrcB;                                        // full source paths

  // The type's name and every field as name = value, in the order above.
  std::string ToString() const;
  friend bool operator==(const ThreeWayTreeReportEntry& x, const ThreeWayTreeReportEntry& y);
};

}  // namespace Ruvex::Excel::Report
