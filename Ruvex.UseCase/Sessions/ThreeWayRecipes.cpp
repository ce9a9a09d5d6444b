/*
 * Collects the outcome of a finished three-way run in a recipe and turns that recipe into session
 * records for RecipeWriter. The From overloads take over the run's facts and add the result;
 * TrySave then writes up to three records, the two halves first and last the three-way record that
 * carries their IDs. TrySaveFolder writes a single record, either from the comparison tree in
 * memory or from a spool filled during the run. The recipe only borrows the spool, which must
 * therefore outlive the save.
 */
#include "Ruvex.UseCase/Sessions/ThreeWayRecipes.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Sessions/ComparisonRows.h"
#include "Ruvex.UseCase/Sessions/RecipeWriter.h"
#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::TwoWayMarks;

namespace {

// Takes the list by value: a temporary is moved into the shared list, while a member of a const
// recipe, such as its output paths, is copied and stays intact.
template <class T>
SharedRecordList<T> Shared(std::vector<T> items) {
  return std::make_shared<const std::vector<T>>(std::move(items));
}

// The record of one two-way half: O as its side A, the given side as its B.
SessionRecord HalfRecord(const ThreeWayRecipes::Recipe& recipe, const std::string& suffix, const std::string& fullO,
                         const std::string& fullSide, const std::optional<std::string>& sheetSide,
                         const BookComparison& half) {
  SessionRecord record;
  record.Id = recipe.Id + "-" + suffix;
  record.Origin = recipe.Origin;
  record.Kind = recipe.Sheets ? ComparisonKind::Sheet : ComparisonKind::Workbook;
  record.Options = recipe.Options;
  record.SrcA = fullO;
  record.SrcB = fullSide;
  // The origin is side A of a half, so its sheet is always entry 0; the other name comes from the
  // caller, who knows whether the half is against A or B.
  if (recipe.Sheets) {
    record.SheetA = (*recipe.Sheets)[0];
    record.SheetB = sheetSide;
  }
  // Stays null for a workbook run, and also for a sheet run whose half has no sheet pair or whose
  // first pair holds no comparison. The record is then built from the whole book, so summary,
  // sheets and rows are filled either way. The pointer is borrowed from `half`.
  const Core::Comparison::SheetComparison* sheet = nullptr;
  if (recipe.Sheets && !half.SheetPairs->empty()) sheet = (*half.SheetPairs)[0].Comparison.get();
  if (sheet) {
    record.Summary = TwoWayCliText::Format({TwoWayMarks::Of(*sheet), Core::Comparison::TwoWayNaming::Same});
    record.Sheets = Shared(SnapshotBuilder::BuildSheet(*sheet, record.SheetA, record.SheetB));
    record.Rows = Shared(DiffTextRenderer::Rows(TwoWayCliText::SheetComparisonNodes(*sheet)));
  } else {
    record.Summary = TwoWayCliText::Format(TwoWayMarks::Of(half));
    record.Sheets = Shared(SnapshotBuilder::BuildBook(half));
    record.Rows = Shared(DiffTextRenderer::Rows(TwoWayCliText::BookNodes(half, true)));
  }
  return record;
}

// The facts of a book or folder recipe, taken from `facts`.
template <typename Recipe>
Recipe ThreeWayRecipeOfFacts(ThreeWayRecipes::RunFacts& facts) {
  // Works for both recipe types because they share these members in this order, which designated
  // initializers require; reordering them in one struct stops it from compiling. The members not
  // named here keep their defaults, and `facts` is left moved-from.
  return {.Origin = std::move(facts.Origin),
          .Id = std::move(facts.Id),
          .ResultFolder = std::move(facts.ResultFolder),
          .Options = std::move(facts.Options),
          .PathO = std::move(facts.PathO),
          .PathA = std::move(facts.PathA),
          .PathB = std::move(facts.PathB)};
}

}  // namespace

// Leaves `Sheets` unset, which is what makes TrySave record a workbook comparison instead of a
// sheet comparison.
ThreeWayRecipes::Recipe ThreeWayRecipes::From(RunFacts facts, const ThreeWayBookComparisonResult& result) {
  auto recipe = ThreeWayRecipeOfFacts<Recipe>(facts);
  recipe.Book = result.Comparison;
  recipe.Painted = result.Painted;
  recipe.OutputPaths = result.OutputPaths;
  recipe.ReportPath = result.ReportPath;
  return recipe;
}

ThreeWayRecipes::Recipe ThreeWayRecipes::From(RunFacts facts, const ThreeWaySheetComparisonResult& result,
                                              std::array<std::string, 3> sheets) {
  auto recipe = ThreeWayRecipeOfFacts<Recipe>(facts);
  // Having the names set switches the kind of all the records saved from this recipe to the sheet
  // kinds.
  recipe.Sheets = std::move(sheets);
  recipe.Book = result.Book;
  recipe.Painted = result.Painted;
  recipe.OutputPaths = result.OutputPaths;
  recipe.ReportPath = result.ReportPath;
  return recipe;
}

ThreeWayRecipes::FolderRecipe ThreeWayRecipes::From(RunFacts facts, const ThreeWayFolderComparisonResult& result,
                                                    bool recursive, SessionEntrySpool* spooled) {
  auto recipe = ThreeWayRecipeOfFacts<FolderRecipe>(facts);
  recipe.Recursive = recursive;
  recipe.Roots = result.Roots;
  recipe.OutputPaths = result.OutputPaths;
  recipe.ReportPath = result.ReportPath;
  // A streamed run's comparison holds its top level only.
  if (spooled) {
    // The mark must go along with the spool, since TrySaveFolder takes the streamed path only when
    // both are present; `Tree` stays null here.
    recipe.Mark = result.Mark;
    recipe.Spooled = spooled;
  } else {
    recipe.Tree = result.Comparison;
  }
  return recipe;
}

std::exception_ptr ThreeWayRecipes::TrySave(const SessionRepository& repository, const Recipe& recipe) {
  // Thrown before the first save, so a recipe without a book leaves no half records behind.
  if (!recipe.Book) throw Core::Common::ArgumentNullException("book");
  const auto& book = *recipe.Book;
  // Resolved once, so that the halves and the three-way record name identical source paths.
  const std::string fullO = Core::Common::FullPath(recipe.PathO);
  const std::string fullA = Core::Common::FullPath(recipe.PathA);
  const std::string fullB = Core::Common::FullPath(recipe.PathB);
  // Index 0 is O, 1 is A and 2 is B; a workbook run gets no name for any of them.
  const auto sheet = [&](std::size_t i) {
    return recipe.Sheets ? std::optional<std::string>((*recipe.Sheets)[i]) : std::nullopt;
  };
  TwoWayIds ids;
  // Each record is tried on its own; the first failure comes back.
  std::exception_ptr failure;
  // Later failures do not replace an earlier one. If "oa" is saved but "ob" and the three-way
  // record both fail, the failure of "ob" is returned.
  const auto keep = [&failure](std::exception_ptr next) {
    if (!failure) failure = std::move(next);
  };
  if (book.OA) {
    keep(RecipeWriter::TrySave(repository, HalfRecord(recipe, "oa", fullO, fullA, sheet(1), *book.OA),
                               recipe.ResultFolder));
    // Must match the ID that HalfRecord composes: for the recipe ID "r1" both give "r1-oa". It
    // depends on the half being there, not on the outcome of its save; without a half the ID stays
    // empty.
    ids.oa = recipe.Id + "-oa";
  }
  if (book.OB) {
    keep(RecipeWriter::TrySave(repository, HalfRecord(recipe, "ob", fullO, fullB, sheet(2), *book.OB),
                               recipe.ResultFolder));
    ids.ob = recipe.Id + "-ob";
  }

  SessionRecord record;
  record.Id = recipe.Id;
  record.Origin = recipe.Origin;
  record.Kind = recipe.Sheets ? ComparisonKind::Sheet3 : ComparisonKind::Workbook3;
  record.Options = recipe.Options;
  record.SrcO = fullO;
  record.SrcA = fullA;
  record.SrcB = fullB;
  record.SheetO = sheet(0);
  record.SheetA = sheet(1);
  record.SheetB = sheet(2);
  record.Summary = ThreeWayCliText::Summary(&book);
  record.Rows =
      Shared(Sessions::ComparisonRows::For(record.Kind, recipe.Book, std::nullopt, std::nullopt, std::nullopt));
  record.TwoWay = ids;
  record.Painted = recipe.Painted;
  record.OutputPaths = Shared(recipe.OutputPaths);
  record.ReportPath = recipe.ReportPath;
  keep(RecipeWriter::TrySave(repository, record, recipe.ResultFolder));
  return failure;
}

std::exception_ptr ThreeWayRecipes::TrySaveFolder(const SessionRepository& repository, const FolderRecipe& recipe) {
  // A spool without a mark does not count: the tree is then required, and the spool is not handed
  // to the writer. When a tree, a spool and a mark are all present, the spool wins.
  const bool spooled = recipe.Spooled && recipe.Mark;
  if (!recipe.Tree && !spooled) throw Core::Common::ArgumentNullException("tree");
  SessionRecord record;
  record.Id = recipe.Id;
  record.Origin = recipe.Origin;
  record.Kind = recipe.Recursive ? ComparisonKind::Tree3 : ComparisonKind::Folder3;
  record.Options = recipe.Options;
  record.SrcO = Core::Common::FullPath(recipe.PathO);
  record.SrcA = Core::Common::FullPath(recipe.PathA);
  record.SrcB = Core::Common::FullPath(recipe.PathB);
  // No rows are set on this path, because they were spooled while the run went; only the summary
  // has to come from the mark.
  if (spooled) {
    record.Summary = ThreeWayMarkText::Format(*recipe.Mark);
  } else {
    record.Summary = ThreeWayCliText::Summary(recipe.Tree.get());
    // The paths as given only choose the separators of the tree rows.
    record.Rows =
        Shared(Sessions::ComparisonRows::For(record.Kind, recipe.Tree, recipe.PathO, recipe.PathA, recipe.PathB));
  }
  record.Painted = recipe.Roots;
  record.OutputPaths = Shared(recipe.OutputPaths);
  record.ReportPath = recipe.ReportPath;
  return RecipeWriter::TrySave(repository, record, recipe.ResultFolder, spooled ? recipe.Spooled : nullptr);
}

}  // namespace Ruvex::UseCase
