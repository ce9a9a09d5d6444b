#include "Ruvex.UseCase/Sessions/TwoWayRecipes.h"

#include <stdexcept>

#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.UseCase/Sessions/RecipeWriter.h"

namespace Ruvex::UseCase {

namespace {

SessionRecord RecordOf(TwoWayRecipes::Recipe& recipe) {
  SessionRecord record;
  record.Id = recipe.Id;
  record.Origin = recipe.Origin;
  record.Kind = recipe.Kind;
  record.Options = recipe.Options;
  // The full paths as the report shows them, so that `ruvex open` and a
  // re-run find the sources from any folder.
  record.SrcA = Core::Common::FullPath(recipe.PathA);
  record.SrcB = Core::Common::FullPath(recipe.PathB);
  record.SheetA = recipe.SheetA;
  record.SheetB = recipe.SheetB;
  if (recipe.Pairing) record.Pairing = std::make_shared<const std::vector<PairLink>>(std::move(*recipe.Pairing));
  record.Sheets = std::make_shared<const std::vector<SheetSnapshot>>(std::move(recipe.Sheets));
  record.Container = std::move(recipe.Container);
  if (!recipe.Spooled && !std::holds_alternative<std::monostate>(recipe.Result))
    record.Rows = std::make_shared<const std::vector<ComparisonRow>>(
        Sessions::ComparisonRows::For(recipe.Kind, recipe.Result, std::nullopt, recipe.PathA, recipe.PathB));
  record.OutputPaths = std::make_shared<const std::vector<std::string>>(std::move(recipe.Painted));
  record.ReportPath = recipe.Report;
  return record;
}

}  // namespace

std::exception_ptr TwoWayRecipes::TrySave(const SessionRepository& repository, Recipe recipe) {
  return RecipeWriter::TrySave(repository, RecordOf(recipe), recipe.ResultFolder, recipe.Spooled);
}

std::unique_ptr<PendingRecord> TwoWayRecipes::BeginSave(Recipe recipe) {
  if (recipe.Spooled) throw std::logic_error("a spooled record is saved in one step");
  return SessionRepository::BeginSave(RecordOf(recipe), recipe.ResultFolder);
}

}  // namespace Ruvex::UseCase
