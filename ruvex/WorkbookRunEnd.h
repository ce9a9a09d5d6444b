#pragma once
// The end of a workbook comparison on the command line: its result text and
// its session record. Both need the comparison only, so they are made while
// the copies are painted (Beside), and the record is finished once painting
// has decided the copies and the report (Finish). A record that could not be
// begun then, or a run that painted nothing, is saved in one step at Finish.
// A record that could not be saved is left to the caller to tell.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Sessions/PendingRecord.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/TwoWayRecipes.h"

namespace Ruvex::Cli {

class WorkbookRunEnd {
 public:
  struct Setup {
    std::string Id;
    std::string RecordDir;
    Core::Comparison::ComparisonOptions Options;
    std::string PathA;
    std::string PathB;
    bool NameStatus = false;
    bool ShowAllPairs = false;
    bool WriteRecord = true;
  };

  explicit WorkbookRunEnd(Setup setup) : setup_(std::move(setup)) {}

  // The runner's work beside painting (ExecuteSettings::BesidePainting).
  void Beside(const Core::Comparison::BookComparison::Ptr& comparison);

  // Saves the record (when one is written) and returns the text; a failure to
  // render the text is raised after the record is saved.
  std::string Finish(const UseCase::SessionRepository& repository, const UseCase::BookComparisonResult& result);
  // The file-system failure that left the run without its record, or none.
  const std::exception_ptr& RecordFailure() const noexcept { return recordFailure_; }

 private:
  std::string RenderText(const Core::Comparison::BookComparison& comparison) const;
  UseCase::TwoWayRecipes::RunFacts Facts() const;
  void RenderKept(const Core::Comparison::BookComparison& comparison) noexcept;

  Setup setup_;
  std::optional<std::string> text_;
  std::exception_ptr textFailure_;
  std::exception_ptr recordFailure_;
  std::unique_ptr<UseCase::PendingRecord> record_;
};

}  // namespace Ruvex::Cli
