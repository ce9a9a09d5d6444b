#include "Ruvex.Excel/Report/ThreeWayTreeReportBuilder.h"

#include "Ruvex.Excel/Report/ThreeWayReportBody.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

std::string ThreeWayTreeReportBuilder::UnitWords(const Core::Comparison::ThreeWay::MarkSide& side, bool uncertain) {
  using Localization::Loc;
  // A side that did nothing shows only its doubt.
  if (!side.Any()) return uncertain ? Loc::Get("Report3.Op.Changed") + "?" : std::string();
  const std::string word = ThreeWayReportBody::Op(side, uncertain);
  if (!side.Renamed) return word;
  if (word.empty()) return Loc::Get("Report3.Op.Renamed");
  return Loc::Format("Mark.Op.And", word, Loc::Get("Mark.Op.Renamed"));
}

}  // namespace Ruvex::Excel::Report
