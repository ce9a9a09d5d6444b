#include "ruvex/WorkbookRunEnd.h"

#include <tbb/task_group.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Sessions/RecipeWriter.h"

namespace Ruvex::Cli {

namespace {

// Waits for a group's tasks when a failure leaves early: they read the frame.
struct Joined {
  tbb::task_group& Group;
  ~Joined() {
    try {
      Group.wait();
    } catch (...) {
    }
  }
};

}  // namespace

std::string WorkbookRunEnd::RenderText(const Core::Comparison::BookComparison& comparison) const {
  return setup_.NameStatus
             ? UseCase::TwoWayCliText::RenderBookNameStatus(setup_.PathA, setup_.PathB, comparison, setup_.ShowAllPairs)
             : UseCase::TwoWayCliText::RenderBook(comparison, setup_.ShowAllPairs);
}

void WorkbookRunEnd::RenderKept(const Core::Comparison::BookComparison& comparison) noexcept {
  try {
    text_ = RenderText(comparison);
  } catch (...) {
    textFailure_ = std::current_exception();
  }
}

UseCase::TwoWayRecipes::RunFacts WorkbookRunEnd::Facts() const {
  return {.Id = setup_.Id,
          .Origin = "cli",
          .ResultFolder = setup_.RecordDir,
          .Options = setup_.Options,
          .PathA = setup_.PathA,
          .PathB = setup_.PathB};
}

void WorkbookRunEnd::Beside(const Core::Comparison::BookComparison::Ptr& comparison) {
  tbb::task_group rendering;
  const Joined joined{rendering};
  rendering.run(Core::Common::RunContext::Wrap([this, &comparison] { RenderKept(*comparison); }));
  // Outputs elsewhere: the result folder is made only when the record is saved.
  std::error_code noFolder;
  if (setup_.WriteRecord && std::filesystem::is_directory(setup_.RecordDir, noFolder)) {
    try {
      record_ = UseCase::TwoWayRecipes::BeginSave(UseCase::TwoWayRecipes::From(Facts(), comparison));
    } catch (...) {
      // Saved in one step at the end, where its failure shows.
      record_.reset();
    }
  }
  rendering.wait();
}

std::string WorkbookRunEnd::Finish(const UseCase::SessionRepository& repository,
                                   const UseCase::BookComparisonResult& result) {
  tbb::task_group rendering;
  const Joined joined{rendering};
  // Without painting the text is not made yet: it is rendered while the record is saved.
  if (!text_ && !textFailure_)
    rendering.run(Core::Common::RunContext::Wrap([this, &result] { RenderKept(*result.Comparison); }));
  if (record_) {
    recordFailure_ = UseCase::RecipeWriter::TryFinish(*record_, result.OutputPaths, result.ReportPath);
    record_.reset();
  } else if (setup_.WriteRecord) {
    recordFailure_ = UseCase::TwoWayRecipes::TrySave(repository, UseCase::TwoWayRecipes::From(Facts(), result));
  }
  rendering.wait();
  if (textFailure_) std::rethrow_exception(textFailure_);
  return std::move(*text_);
}

}  // namespace Ruvex::Cli
