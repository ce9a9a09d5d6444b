/*
 * Turns a finished two-way run into a recipe and the recipe into a session record, which is saved
 * in one step or begun as a pending record. Workbook and sheet recipes carry snapshots and the
 * comparison itself, from which the rows are made when the record is built. Folder and tree
 * recipes carry a spool and the paths written instead. Saving consumes the recipe: it is taken by
 * value and its lists are moved into the record.
 */
#include "Ruvex.UseCase/Sessions/TwoWayRecipes.h"

#include <stdexcept>

#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.UseCase/Sessions/RecipeWriter.h"
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"

namespace Ruvex::UseCase {

namespace {

// Moves everything out of `facts` except the pairing, which is converted into a list of links;
// without a pairing the recipe's stays unset.
TwoWayRecipes::Recipe RecipeOfFacts(TwoWayRecipes::RunFacts& facts, ComparisonKind kind) {
  TwoWayRecipes::Recipe recipe{.Id = std::move(facts.Id),
                               .Origin = std::move(facts.Origin),
                               .ResultFolder = std::move(facts.ResultFolder),
                               .Kind = kind,
                               .Options = std::move(facts.Options),
                               .PathA = std::move(facts.PathA),
                               .PathB = std::move(facts.PathB)};
  if (facts.Pairing) recipe.Pairing = PairLink::ListOf(*facts.Pairing);
  return recipe;
}

// Shared by folder and tree runs, whose results offer the same two members. `Result` is not set,
// so RecordOf derives no rows for such a recipe.
template <typename Result>
TwoWayRecipes::Recipe SpooledRecipe(TwoWayRecipes::RunFacts& facts, ComparisonKind kind, const Result& result,
                                    SessionEntrySpool* spooled) {
  auto recipe = RecipeOfFacts(facts, kind);
  recipe.Painted = result.OutputPaths;
  recipe.Report = result.ReportPath;
  recipe.Spooled = spooled;
  return recipe;
}

// Moves the lists out of the recipe but leaves `ResultFolder` and `Spooled` alone, because the
// callers still pass those on.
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
  // Rows already in the recipe come first. Otherwise they are derived from the comparison, but not
  // when a spool is set or no result is held; the record then has none of its own.
  if (recipe.Rows)
    record.Rows = std::move(recipe.Rows);
  else if (!recipe.Spooled && !std::holds_alternative<std::monostate>(recipe.Result))
    record.Rows = std::make_shared<const std::vector<ComparisonRow>>(
        Sessions::ComparisonRows::For(recipe.Kind, recipe.Result, std::nullopt, recipe.PathA, recipe.PathB));
  // The recipe's `Painted` list is what the record calls its output paths.
  record.OutputPaths = std::make_shared<const std::vector<std::string>>(std::move(recipe.Painted));
  record.ReportPath = recipe.Report;
  return record;
}

}  // namespace

// The comparison must not be null, as the snapshots are built from it at once. The recipe also
// keeps the pointer, which RecordOf needs later for the rows.
TwoWayRecipes::Recipe TwoWayRecipes::From(RunFacts facts, const Core::Comparison::BookComparison::Ptr& comparison) {
  auto recipe = RecipeOfFacts(facts, ComparisonKind::Workbook);
  recipe.Sheets = SnapshotBuilder::BuildBook(*comparison);
  recipe.Result = comparison;
  return recipe;
}

TwoWayRecipes::Recipe TwoWayRecipes::From(RunFacts facts, const BookComparisonResult& result) {
  auto recipe = From(std::move(facts), result.Comparison);
  recipe.Painted = result.OutputPaths;
  recipe.Report = result.ReportPath;
  return recipe;
}

TwoWayRecipes::Recipe TwoWayRecipes::From(RunFacts facts, const SheetComparisonResult& result,
                                          const std::string& sheetA, const std::string& sheetB) {
  auto recipe = RecipeOfFacts(facts, ComparisonKind::Sheet);
  recipe.SheetA = sheetA;
  recipe.SheetB = sheetB;
  // The names go into the snapshot as well as the recipe, since the sheet comparison is passed
  // without them.
  recipe.Sheets = SnapshotBuilder::BuildSheet(*result.Comparison, sheetA, sheetB);
  recipe.Painted = result.OutputPaths;
  recipe.Report = result.ReportPath;
  recipe.Result = result.Comparison;
  return recipe;
}

TwoWayRecipes::Recipe TwoWayRecipes::From(RunFacts facts, const FolderComparisonResult& result,
                                          SessionEntrySpool* spooled) {
  return SpooledRecipe(facts, ComparisonKind::Folder, result, spooled);
}

TwoWayRecipes::Recipe TwoWayRecipes::From(RunFacts facts, const TreeComparisonResult& result,
                                          SessionEntrySpool* spooled) {
  return SpooledRecipe(facts, ComparisonKind::Tree, result, spooled);
}

std::exception_ptr TwoWayRecipes::TrySave(const SessionRepository& repository, Recipe recipe) {
  // The arguments may be evaluated in any order; that works only as long as RecordOf does not move
  // the folder or the spool out of the recipe.
  return RecipeWriter::TrySave(repository, RecordOf(recipe), recipe.ResultFolder, recipe.Spooled);
}

std::unique_ptr<PendingRecord> TwoWayRecipes::BeginSave(Recipe recipe) {
  // Refused before anything is moved, since the pending save below takes no spool and the spooled
  // rows would be missing from the record.
  if (recipe.Spooled) throw std::logic_error("a spooled record is saved in one step");
  return SessionRepository::BeginSave(RecordOf(recipe), recipe.ResultFolder);
}

}  // namespace Ruvex::UseCase
