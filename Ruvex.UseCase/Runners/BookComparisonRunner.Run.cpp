// The one-call workbook comparison of the command-line program: reading
// takes the first 5 % of the progress, comparing, painting and the report
// the rest, with the automatic sheet pairing as it is.

#include <optional>

#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"

namespace Ruvex::UseCase {

BookComparisonResult BookComparisonRunner::Run(const std::string& srcA, const std::string& srcB,
                                               const Core::Comparison::ComparisonOptions& options,
                                               const std::string& outputDir, const Excel::PaintColors& colors,
                                               bool writeReport, const OptText& passwordA, const OptText& passwordB,
                                               Core::Common::IProgress* progress, const LogSink& log,
                                               const std::optional<Excel::PaintOutputSpec>& paintOutput,
                                               bool resetPaintedViews, bool writeOutputs, bool showLegend) {
  if (log) log(LogEntry{Localization::Loc::Get("Log.Reading"), false, std::nullopt});
  const auto context = Prepare(srcA, srcB, options, passwordA, passwordB, std::nullopt);
  std::optional<Core::Comparison::ScaledProgress> scaled;
  if (progress != nullptr) {
    progress->Report(0.05);
    scaled.emplace(progress, 0.05, 1.0);
  }
  ExecuteSettings settings;
  settings.WriteReport = writeReport;
  settings.Progress = scaled ? &*scaled : nullptr;
  settings.Log = log;
  settings.PaintOutput = paintOutput;
  settings.ResetPaintedViews = resetPaintedViews;
  settings.WriteOutputs = writeOutputs;
  settings.ShowLegend = showLegend;
  return Execute(context, context.AutoPairing, outputDir, colors, settings);
}

}  // namespace Ruvex::UseCase
