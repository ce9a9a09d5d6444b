// The painting and report steps of RunnerScaffold.
#include <tbb/parallel_for.h>

#include <exception>
#include <filesystem>
#include <set>
#include <system_error>

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace Ruvex::UseCase {

using Excel::DiagnosticItem;
using Excel::NotPaintedReason;
using Excel::UnpaintedBook;
using Telemetry::ErrorReporting;

namespace {

using OptText = RunnerScaffold::OptText;

// One job as tried: the previous copy's active sheet its view was chosen
// for, and what painting gave.
struct PaintAttempt {
  OptText Previous;
  std::optional<Excel::ExcelPainter::Prepared> Prepared;
  std::optional<Excel::PaintOutcome> Painted;
  std::exception_ptr Failure;
};

// A user-side failure other than the workbook refusals ends the run; every
// other failure of a copy leaves it out. In a cancelled run every failure is
// the cancellation's doing: it ends the run.
bool FailureEndsRun(const std::exception_ptr& failure) {
  if (Core::Common::RunCancellation::IsRequested()) return true;
  try {
    std::rethrow_exception(failure);
  } catch (const Excel::WorkbookNotPaintedException&) {
    return false;
  } catch (const Excel::WorkbookFileException&) {
    return false;
  } catch (const Core::Common::UserSideException&) {
    return true;
  } catch (...) {
    return false;
  }
}

void RecordPaintFailure(PaintAllOutcome& outcome, const Excel::PaintJob& job, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Excel::WorkbookNotPaintedException& e) {
    if (e.Reason() != NotPaintedReason::TooManyStyles)
      ErrorReporting::ReportCaught(failure,
                                   e.Reason() == NotPaintedReason::StrictOoxml ? "Paint.Strict" : "Paint.Biff5");
    outcome.UnpaintedBooks.push_back(UnpaintedBook{e.Path(), e.Reason(), std::nullopt});
  } catch (const Excel::WorkbookFileException& e) {
    ErrorReporting::ReportCaught(failure, "Paint.Book");
    outcome.UnpaintedBooks.push_back(UnpaintedBook{job.SourcePath, std::nullopt, e.Reason()});
  } catch (const std::system_error& e) {
    // The system's own words (a full disk, a folder that went away) say why.
    ErrorReporting::ReportCaught(failure, "Paint.Book");
    outcome.UnpaintedBooks.push_back(UnpaintedBook{
        job.SourcePath, std::nullopt, Localization::Loc::Format("Log.PaintFailedBecause", e.code().message())});
  } catch (...) {
    ErrorReporting::ReportCaught(failure, "Paint.Book");
    outcome.UnpaintedBooks.push_back(UnpaintedBook{job.SourcePath, std::nullopt, std::nullopt});
  }
}

// Jobs are opened and routed in order, since each copy's view follows the
// sheet the copy before opens on; the long writes of the copies then run
// side by side. A write that fails after its routing gave an active sheet
// makes the next copy's assumption wrong: that copy is then painted again,
// as it would have been after the failure. The outcome, log lines and error
// reports come in job order, as if the copies were painted one by one.
class PaintRun {
 public:
  PaintRun(const std::vector<Excel::PaintJob>& jobs, const Excel::PaintColors& colors,
           const RunnerScaffold::PasswordLookup& passwords, const RunnerScaffold::ViewChooser& chooser,
           const Excel::PaintRevealSpec& reveal, bool showLegend)
      : jobs_(jobs),
        colors_(colors),
        passwords_(passwords),
        chooser_(chooser),
        reveal_(reveal),
        showLegend_(showLegend),
        attempts_(jobs.size()) {}

  PaintAllOutcome Run(const LogSink& log) {
    // A failure of the folder or the view choice stops the opening; the
    // copies before it are still written and reported first.
    std::exception_ptr stopped;
    std::size_t opened = 0;
    OptText assumed;
    const bool sideBySide = OutputsDistinct();
    for (; sideBySide && opened < jobs_.size(); ++opened) {
      try {
        Open(opened, assumed);
      } catch (...) {
        stopped = std::current_exception();
        break;
      }
      const PaintAttempt& attempt = attempts_[opened];
      if (attempt.Prepared) assumed = attempt.Prepared->ActiveSheet();
      if (attempt.Failure && FailureEndsRun(attempt.Failure)) {
        ++opened;
        break;
      }
    }
    tbb::parallel_for(std::size_t{0}, opened, Core::Common::RunContext::Wrap([this](std::size_t i) { Write(i); }));

    PaintAllOutcome outcome;
    OptText previous;
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
      if (i == opened && stopped && assumed == previous) std::rethrow_exception(stopped);
      if (i >= opened || attempts_[i].Previous != previous) Redo(i, previous);
      PaintAttempt& attempt = attempts_[i];
      const Excel::PaintJob& job = jobs_[i];
      if (attempt.Failure) {
        if (FailureEndsRun(attempt.Failure)) {
          RemoveCopiesAfter(i);
          std::rethrow_exception(attempt.Failure);
        }
        RecordPaintFailure(outcome, job, attempt.Failure);
        continue;
      }
      const Excel::PaintOutcome& painted = *attempt.Painted;
      for (const auto& element : *painted.Unpainted)
        outcome.Unpainted.push_back(DiagnosticItem{"", job.SourcePath, element.Sheet, element.Name, std::nullopt});
      if (painted.StylesReduced)
        outcome.StylesReduced.push_back(DiagnosticItem{"", job.SourcePath, std::nullopt, std::nullopt, std::nullopt});
      previous = painted.ActiveSheet;
      outcome.OutputPaths.push_back(job.OutputPath);
      if (log) log(LogEntry{"  " + job.OutputPath});
    }
    return outcome;
  }

 private:
  // The folder and the view choice may throw; painting failures are kept.
  void Open(std::size_t i, const OptText& previous) {
    const auto& job = jobs_[i];
    const auto folder = std::filesystem::path(job.OutputPath).parent_path();
    if (!folder.empty()) Platform::CreatePrivateFolders(folder.string());
    std::optional<Excel::PaintViewSpec> chosen;
    if (chooser_) chosen = chooser_(static_cast<int>(i), previous);
    const Excel::PaintViewSpec& view = chosen ? *chosen : Excel::PaintViewSpec::Default();
    PaintAttempt& attempt = attempts_[i];
    attempt = PaintAttempt{};
    attempt.Previous = previous;
    try {
      attempt.Prepared.emplace(
          Excel::ExcelPainter::Prepare({.SrcPath = job.SourcePath,
                                        .DstPath = job.OutputPath,
                                        .BySheet = job.Plans,
                                        .Colors = colors_,
                                        .View = view,
                                        .Reveal = reveal_,
                                        .Password = passwords_ ? passwords_(job.SourcePath) : std::nullopt,
                                        .ShowLegend = showLegend_}));
    } catch (...) {
      attempt.Failure = std::current_exception();
    }
  }

  void Write(std::size_t i) {
    PaintAttempt& attempt = attempts_[i];
    if (!attempt.Prepared) return;
    try {
      attempt.Painted = attempt.Prepared->Write();
    } catch (...) {
      attempt.Failure = std::current_exception();
    }
    attempt.Prepared.reset();
  }

  // Two jobs writing one file would race for it: such jobs go one by one.
  bool OutputsDistinct() const {
    std::set<std::string> seen;
    for (const auto& job : jobs_) {
      std::string path = std::filesystem::absolute(job.OutputPath).lexically_normal().string();
      if (Core::Common::PathIdentity::IgnoreCase()) path = Core::Text::FoldCase(path);
      if (!seen.insert(std::move(path)).second) return false;
    }
    return true;
  }

  // Paints job i again, alone, after the copies before it as they turned out.
  void Redo(std::size_t i, const OptText& previous) {
    RemoveCopy(i);
    try {
      Open(i, previous);
    } catch (...) {
      RemoveCopiesAfter(i);
      throw;
    }
    Write(i);
  }

  void RemoveCopy(std::size_t i) {
    if (!attempts_[i].Painted) return;
    std::error_code ignored;
    std::filesystem::remove(jobs_[i].OutputPath, ignored);
    attempts_[i].Painted.reset();
  }

  // Copies written ahead of a failure that ends the run would not exist had
  // they been painted one by one.
  void RemoveCopiesAfter(std::size_t i) {
    for (std::size_t j = i + 1; j < attempts_.size(); ++j) RemoveCopy(j);
  }

  const std::vector<Excel::PaintJob>& jobs_;
  const Excel::PaintColors& colors_;
  const RunnerScaffold::PasswordLookup& passwords_;
  const RunnerScaffold::ViewChooser& chooser_;
  const Excel::PaintRevealSpec& reveal_;
  const bool showLegend_;
  std::vector<PaintAttempt> attempts_;
};

}  // namespace

PaintAllOutcome RunnerScaffold::PaintAll(const std::vector<Excel::PaintJob>& jobs, const Excel::PaintColors& colors,
                                         const PasswordLookup& passwords, const LogSink& log,
                                         const ViewChooser& chooser,
                                         const std::optional<Excel::PaintRevealSpec>& reveal, bool showLegend) {
  return PaintRun(jobs, colors, passwords, chooser, reveal ? *reveal : Excel::PaintRevealSpec::None(), showLegend)
      .Run(log);
}

std::string RunnerScaffold::ReportPath(const std::string& outputDir) {
  const auto id = Excel::OutputNaming::IdOf(outputDir);
  return (std::filesystem::path(outputDir) / Excel::OutputNaming::WithId(Excel::OutputNaming::ReportFileName(), id))
      .string();
}

std::string RunnerScaffold::WriteReport(const std::string& outputDir, const SaveReport& save,
                                        Core::Common::IProgress* progress, const LogSink& log) {
  LogSection(log, "Log.Reporting");
  const auto id = Excel::OutputNaming::IdOf(outputDir);
  const auto path = ReportPath(outputDir);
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
