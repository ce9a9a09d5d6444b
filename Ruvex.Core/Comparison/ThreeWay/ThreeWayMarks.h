#pragma once
// The three-way mark of every kind of three-way result, from a line or a cell
// to a whole tree: the single definition of what each result is called in the
// report, the painted copies, the texts and the logs.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayCellChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayLineChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayNameChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayObjectChange.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnitComparison.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayMarks {
 public:
  static ThreeWayMark Of(const ThreeWayLineChange& change);
  // The whole cell: value and comment.
  static ThreeWayMark Of(const ThreeWayCellChange& change);
  // The cell's value only; a change of the comment alone is no change here.
  static ThreeWayMark OfContent(const ThreeWayCellChange& change, bool byFormula);
  // The cell's comment only; it carries no uncertainty.
  static ThreeWayMark OfComment(const ThreeWayCellChange& change);
  static ThreeWayMark Of(const ThreeWayChartPart& part);
  static ThreeWayMark Of(const ThreeWayObjectChange& change);
  static ThreeWayMark Of(const ThreeWayChartChange& change);
  static ThreeWayMark Of(const ThreeWayNameChange& change);
  // `missing`: the side whose whole book is absent; its own add, delete or
  // rename of the unit is left out.
  static ThreeWayMark Of(const ThreeWayUnitComparison& unit, std::optional<Common::Side> missing = std::nullopt);
  static ThreeWayMark Of(const ThreeWayBookComparison& book);
  // The mark unreadable strike styles give the book; none without them.
  static std::optional<ThreeWayMark> OfStyles(const ThreeWayBookComparison& book);
  static ThreeWayMark Of(const ThreeWayFileComparison& file);
  // A folder as a row: its own files only, not its subfolders.
  static ThreeWayMark OfRow(const ThreeWayDirComparison& dir);
  static ThreeWayMark OfFolderRow(const std::optional<std::string>& nameO, const std::optional<std::string>& nameA,
                                  const std::optional<std::string>& nameB, std::span<const ThreeWayMark> files,
                                  bool namesMatter);
  // A tree level as a row: its own files only.
  static ThreeWayMark OfRow(const ThreeWayTreeComparison& root);
  // What a folder's own addition, deletion or renaming adds to the mark of
  // the tree around it: its renaming always, an addition or deletion only
  // when it holds no file (`holdsFiles`: at any depth) to carry it.
  static std::optional<ThreeWayMark> OwnOfDir(const ThreeWayDirComparison& dir, bool holdsFiles);
  // The whole tree; a folder's own addition or deletion counts only when no
  // file inside it carries it.
  static ThreeWayMark Of(const ThreeWayTreeComparison& tree);

  // The mark of a class given because something could not be read.
  static ThreeWayMark Unread(std::optional<ThreeWayClass> cls);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
