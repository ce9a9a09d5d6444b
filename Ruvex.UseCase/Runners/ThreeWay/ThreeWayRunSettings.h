#pragma once
// What a three-way workbook or sheet run takes besides its sources, options
// and result folder: passwords, the progress and log sinks, and how the
// painted copies look.

#include <optional>
#include <string>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"

namespace Ruvex::UseCase {

struct ThreeWayRunSettings {
  std::optional<std::string> PasswordO;
  std::optional<std::string> PasswordA;
  std::optional<std::string> PasswordB;
  Core::Common::IProgress* Progress = nullptr;  // none: no progress
  LogSink Log;                                  // empty: no log
  bool ResetPaintedViews = false;               // fresh sheet views, hidden content revealed
  bool ShowLegend = false;
};

}  // namespace Ruvex::UseCase
