#pragma once
// In-memory workbooks for the result-text tests, compared by the real
// engine, and a plain printer of text trees.

#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"

namespace Ruvex::UseCase::Testing {

using SheetPtr = std::shared_ptr<const Core::Model::Sheet>;

// A sheet from rows of cell texts ("" leaves a cell out).
std::shared_ptr<Core::Model::Sheet> GridSheet(const std::string& name,
                                              const std::vector<std::vector<std::string>>& rows,
                                              std::vector<Core::Model::Cell> extraCells = {});

// Two books that differ in every way a result text shows: changed cells, a
// comment, one-sided and moved rows and columns, shapes, charts, sheets on
// one side, defined names, macros and queries.
Core::Comparison::BookComparison::Ptr RichBookComparison();
// A book pair without any difference.
Core::Comparison::BookComparison::Ptr SameBookComparison();

// A folder of book pairs: the rich pair, an identical pair, a book on one
// side, and a pair that could not be read.
Core::Comparison::FolderComparison RichFolder();
// A tree: the rich folder at the top, a subfolder on both sides, a
// subfolder only in B and one whose B side could not be read.
Core::Comparison::TreeComparison RichTree();

// The tree as the command-line program prints it: two blanks per depth, a
// blank line between siblings unless both are compact.
std::string PrintNodes(const std::vector<DiffTextRenderer::TextNode>& nodes);
// "depth kind path" per row.
std::string PrintRowPaths(const std::vector<ComparisonRow>& rows);

// Compares `text` with tests/golden/<name>; RUVEX_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& name, const std::string& text);

// Sets the text language for one test and puts the earlier one back.
class LanguageScope {
 public:
  explicit LanguageScope(const std::string& language) : previous_(Localization::Loc::Language()) {
    Localization::Loc::SetLanguage(language);
  }
  ~LanguageScope() { Localization::Loc::SetLanguage(previous_); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace Ruvex::UseCase::Testing
