#include "ruvex/WorkbookRunEnd.h"

#include <tbb/task_group.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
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
  // Outputs elsewhere: the result folder is made only when the record is saved.
  std::error_code noFolder;
  const bool recording = setup_.WriteRecord && std::filesystem::is_directory(setup_.RecordDir, noFolder);
  // The record's rows come from the book's whole tree; where the text shows
  // that same tree, it is built once for both.
  std::optional<std::vector<UseCase::TwoWayCliText::TextNode>> whole;
  bool textShowsWhole = false;
  if (recording) {
    try {
      bool everyShown = false;
      whole = UseCase::TwoWayCliText::BookNodes(*comparison, true, &everyShown);
      textShowsWhole = !setup_.NameStatus && (setup_.ShowAllPairs || everyShown);
    } catch (...) {
      // Each makes its own below, where its failure shows.
      whole.reset();
    }
  }
  tbb::task_group rendering;
  const Joined joined{rendering};
  if (textShowsWhole && whole) {
    rendering.run(Core::Common::RunContext::Wrap([this, &comparison, &whole] {
      try {
        text_ = UseCase::TwoWayCliText::RenderBook(*comparison, *whole);
      } catch (...) {
        textFailure_ = std::current_exception();
      }
    }));
  } else {
    rendering.run(Core::Common::RunContext::Wrap([this, &comparison] { RenderKept(*comparison); }));
  }
  if (recording) {
    try {
      UseCase::TwoWayRecipes::Recipe recipe = UseCase::TwoWayRecipes::From(Facts(), comparison);
      // The text reads only the lines' texts, the rows take only their row
      // parts: both may use the one tree at once.
      if (whole)
        recipe.Rows =
            std::make_shared<const std::vector<UseCase::ComparisonRow>>(UseCase::DiffTextRenderer::TakeRows(*whole));
      record_ = UseCase::TwoWayRecipes::BeginSave(std::move(recipe));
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
