// The one-call workbook comparison of the command-line program: reading
// takes the first 5 % of the progress (a long key derivation moves it),
// comparing, painting and the report the rest, with the automatic sheet
// pairing as it is.

#include <optional>

#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/KeyDerivationProgress.h"

namespace Ruvex::UseCase {

BookComparisonResult BookComparisonRunner::Run(const std::string& srcA, const std::string& srcB,
                                               const Core::Comparison::ComparisonOptions& options,
                                               const std::string& outputDir, const Excel::PaintColors& colors,
                                               const RunSettings& settings) {
  const auto& log = settings.Execute.Log;
  if (log) log(LogEntry{Localization::Loc::Get("Log.Reading"), false, std::nullopt});
  const auto context = [&] {
    const KeyDerivationProgress deriving(settings.Execute.Progress, 0.0, 0.05);
    return Prepare(srcA, srcB, options, settings.PasswordA, settings.PasswordB, std::nullopt);
  }();
  ExecuteSettings execute = settings.Execute;
  std::optional<Core::Comparison::ScaledProgress> scaled;
  if (execute.Progress != nullptr) {
    execute.Progress->Report(0.05);
    execute.Progress = &scaled.emplace(execute.Progress, 0.05, 1.0);
  }
  return Execute(context, context.AutoPairing, outputDir, colors, execute);
}

}  // namespace Ruvex::UseCase
