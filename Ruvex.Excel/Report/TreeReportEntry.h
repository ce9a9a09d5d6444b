#pragma once
// One row of a folder or tree report index: a folder or a workbook file, its
// names and outputs on both sides, its result and its error. The runners
// collect these in depth-first order: a folder entry is followed by every
// entry below it before the next entry of the same or a lower depth.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"

namespace Ruvex::Excel::Report {

enum class TreeReportEntryKind { Folder = 0, File = 1 };
enum class TreeReportDiff { Same = 0, OnlyA = 1, OnlyB = 2, Different = 3, Failed = 4 };

const char* ToString(TreeReportEntryKind kind);
const char* ToString(TreeReportDiff diff);

// Made with designated initializers, members in this order.
struct TreeReportEntry {
  using OptText = std::optional<std::string>;

  // 0 directly under the two top folders; a folder's contents are one deeper.
  std::int32_t Depth = 0;
  TreeReportEntryKind Kind = TreeReportEntryKind::File;
  OptText NameA;  // absent when only on side B
  OptText NameB;  // absent when only on side A
  TreeReportDiff Diff = TreeReportDiff::Same;
  std::string DirId;        // the folder's ID (a file's: its folder's); empty in a plain folder comparison
  std::int32_t FileNo = 0;  // the file's number in its folder; 0 for folders
  OptText OutputA;          // file: the painted or plain copy; folder: the output folder
  OptText OutputB;
  OptText Error;
  Core::Comparison::BookComparison::Ptr PairComparison = nullptr;  // set only when the pair differs
  OptText SrcA;
  OptText SrcB;
  std::vector<char> VirtualSides;  // 'A', 'B': sides whose folder could not be read

  std::string ToString() const;
  friend bool operator==(const TreeReportEntry& x, const TreeReportEntry& y);
};

}  // namespace Ruvex::Excel::Report
