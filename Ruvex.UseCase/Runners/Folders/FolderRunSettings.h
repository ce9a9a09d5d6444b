#pragma once
// How a folder or tree run is executed, apart from what it compares and where
// its results go: colours, passwords, progress and log, the switches of its
// outputs, and the hooks of callers that compare pairs themselves or stream
// the run. Filled with designated initializers at the call site.

#include <map>
#include <optional>
#include <string>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"

namespace Ruvex::UseCase {

struct FolderRunSettings {
  const Excel::PaintColors* Colors = nullptr;  // required
  // Passwords by full path of the file: the file's path as the run builds it,
  // or its full form ("." and ".." resolved).
  const std::map<std::string, std::string>* Passwords = nullptr;
  Core::Common::IProgress* Progress = nullptr;
  LogSink Log;
  std::optional<Core::Comparison::ComparisonOptions> Options;  // the context's when absent
  bool ResetPaintedViews = false;
  bool WriteOutputs = true;
  bool ShowLegend = false;
  // Replaces the reading, comparing and painting of one matched pair.
  MatchedPairStep CompareMatched;
  // With `PairDone` set, the pairs and copies go to it as they come and the
  // result lists neither.
  RunStream Stream;
};

}  // namespace Ruvex::UseCase
