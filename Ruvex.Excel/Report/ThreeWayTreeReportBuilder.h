#pragma once
// The three-way folder and tree report: what each side did to a unit in the
// words the index and the book sheets share.

#include <string>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"

namespace Ruvex::Excel::Report {

class ThreeWayTreeReportBuilder {
 public:
  // "Changed" ("?" when uncertain) for a side that only changed content, the
  // operation word, "Renamed", or the word and "renamed" joined.
  static std::string UnitWords(const Core::Comparison::ThreeWay::MarkSide& side, bool uncertain);
};

}  // namespace Ruvex::Excel::Report
