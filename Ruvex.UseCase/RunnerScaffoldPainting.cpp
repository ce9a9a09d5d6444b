// The painting and report steps of RunnerScaffold.
#include <filesystem>

#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/OutputNaming.h"
#include "Ruvex.Excel/WorkbookFileException.h"
#include "Ruvex.Excel/WorkbookNotPaintedException.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/RunnerScaffold.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace Ruvex::UseCase {

using Excel::DiagnosticItem;
using Excel::NotPaintedReason;
using Excel::UnpaintedBook;
using Telemetry::ErrorReporting;

// Paints the jobs one after another. A book that cannot be painted is recorded in the outcome and
// the loop goes on, so the result may hold fewer output paths than there were jobs.
PaintAllOutcome RunnerScaffold::PaintAll(const std::vector<Excel::PaintJob>& jobs, const Excel::PaintColors& colors,
                                         const PasswordLookup& passwords, const LogSink& log,
                                         const ViewChooser& chooser, const std::optional<Excel::PaintRevealSpec>& reveal,
                                         bool showLegend) {
  PaintAllOutcome outcome;
  OptText previousActive;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const auto& job = jobs[i];
    const auto folder = std::filesystem::path(job.OutputPath).parent_path();
    // A bare file name has an empty parent path, for which there is no folder to create. This
    // stands outside the try block, so a folder that cannot be created ends the whole call instead
    // of marking one book as unpainted.
    if (!folder.empty()) std::filesystem::create_directories(folder);
    std::optional<Excel::PaintViewSpec> chosen;
    // previousActive is the active sheet of the last copy painted successfully: empty for the
    // first job, and left as it was by a book that failed.
    if (chooser) chosen = chooser(static_cast<int>(i), previousActive);
    const Excel::PaintViewSpec& view = chosen ? *chosen : Excel::PaintViewSpec::Default();
    try {
      const auto painted =
          Excel::ExcelPainter::Paint(job.SourcePath, job.OutputPath, job.Plans, colors, view,
                                     reveal ? *reveal : Excel::PaintRevealSpec::None(),
                                     passwords ? passwords(job.SourcePath) : std::nullopt, showLegend);
      for (const auto& element : *painted.Unpainted)
        outcome.Unpainted.push_back(DiagnosticItem{"", job.SourcePath, element.Sheet, element.Name, std::nullopt});
      if (painted.StylesReduced)
        outcome.StylesReduced.push_back(DiagnosticItem{"", job.SourcePath, std::nullopt, std::nullopt, std::nullopt});
      previousActive = painted.ActiveSheet;
      // Reached only when Paint returned, so a failed book is neither listed nor logged as an
      // output.
      outcome.OutputPaths.push_back(job.OutputPath);
      if (log) log(LogEntry{"  " + job.OutputPath});
    } catch (const Excel::WorkbookNotPaintedException& e) {
      // Too many styles is not reported as an error, but the book is still listed as unpainted
      // below.
      if (e.Reason() != NotPaintedReason::TooManyStyles)
        ErrorReporting::ReportCaught(std::current_exception(),
                                     e.Reason() == NotPaintedReason::StrictOoxml ? "Paint.Strict" : "Paint.Biff5");
      outcome.UnpaintedBooks.push_back(UnpaintedBook{e.Path(), e.Reason(), std::nullopt});
    } catch (const Excel::WorkbookFileException& e) {
      ErrorReporting::ReportCaught(std::current_exception(), "Paint.Book");
      // The reason goes into the detail field, which UnpaintedBookLine prints word for word in
      // place of a text chosen by code.
      outcome.UnpaintedBooks.push_back(UnpaintedBook{job.SourcePath, std::nullopt, e.Reason()});
    } catch (const Core::Common::UserSideException&) {
      // Must stand before the catch-all, which would otherwise turn this exception into one more
      // unpainted book and let the run continue.
      throw;
    } catch (...) {
      ErrorReporting::ReportCaught(std::current_exception(), "Paint.Book");
      outcome.UnpaintedBooks.push_back(UnpaintedBook{job.SourcePath, std::nullopt, std::nullopt});
    }
  }
  return outcome;
}

std::string RunnerScaffold::WriteReport(const std::string& outputDir, const SaveReport& save,
                                        Core::Common::IProgress* progress, const LogSink& log) {
  LogSection(log, "Log.Reporting");
  const auto id = Excel::OutputNaming::IdOf(outputDir);
  const auto path =
      (std::filesystem::path(outputDir) / Excel::OutputNaming::WithId(Excel::OutputNaming::ReportFileName(), id))
          .string();
  // Saving comes before the log line and the full progress, so a save that throws leaves the
  // report unnamed and the run not shown as done.
  save(path);
  if (log) log(LogEntry{"  " + path});
  if (progress) progress->Report(1.0);
  if (log) {
    log(LogEntry{""});
    log(LogEntry{Localization::Loc::Format("Log.DoneWithId", id)});
  }
  return path;
}

const Excel::PaintRevealSpec& RunnerScaffold::RevealOf(bool resetPaintedViews) {
  return resetPaintedViews ? Excel::PaintRevealSpec::Tidy() : Excel::PaintRevealSpec::None();
}

}  // namespace Ruvex::UseCase
