#pragma once
// Three-way results (origin O against A and B) as text lines and text trees:
// the single lines the run log shows, the trees the command-line program and
// the MCP server print, and through them the rows a session stores. A line
// reads: kind word, "O:" side, "A:" side, "B:" side, the mark in braces, and
// a note when something could not be read or compared; parts are two blanks
// apart.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/LineText.h"
#include "Ruvex.UseCase/Results/SideValue.h"

namespace Ruvex::UseCase {

class ThreeWayCliText {
 public:
  using TextNode = DiffTextRenderer::TextNode;
  using Mark = Core::Comparison::ThreeWay::ThreeWayMark;
  using Missing = Core::Comparison::ThreeWay::ThreeWayMissing;
  using OptText = std::optional<std::string>;
  using Letters = std::optional<std::vector<std::string>>;

  // Three texts: paths, separators or side texts.
  struct Sides {
    std::string O;
    std::string A;
    std::string B;
  };

  // What the lines of one unit (sheet, module, query) say when a side is gone.
  struct Scope {
    std::optional<Missing> MissingBook;  // the side whose whole book is absent, and why
    int Kind = 0;                        // 0 sheet, 1 macro module, 2 query
    bool Unreadable = false;             // the unit could not be read on some side

    std::optional<SideValue> BookGone(Core::Common::Side side) const;
    SideValue UnitGone() const;
  };

  static std::string_view MissingKey(Core::Comparison::ThreeWay::ThreeWayMissingReason reason);

  static LineText Line(std::string_view kindKey, const SideValue& o, const SideValue& a, const SideValue& b,
                       const Mark& mark, const OptText& note = std::nullopt, const Letters& unreadable = std::nullopt);
  static std::string SidesText(std::string_view o, std::string_view a, std::string_view b);

  // The mark text of the whole book or tree.
  static std::string Summary(const Core::Comparison::ThreeWay::ThreeWayBookComparison* book);
  static std::string Summary(const Core::Comparison::ThreeWay::ThreeWayTreeComparison* tree);

  // Pieces of the run log.
  static std::string UnitSides(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit);
  static std::string CodeUnitRow(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit, bool isQuery);
  static std::vector<std::string> NameRows(const std::vector<Core::Comparison::ThreeWay::ThreeWayNameChange>& changes);
  // The note of a file triple: its unread parts, or why it was not compared.
  static OptText Reason(const Core::Comparison::ThreeWay::ThreeWayFileComparison& file);
  // "O:[dir/name]  A:...  B:..."; `virtualSides` holds the letters of folders that could not be listed.
  static std::string FileSidesText(const OptText& nameO, const OptText& nameA, const OptText& nameB, const Sides& roots,
                                   const Sides& separators, std::string_view virtualSides);

  static std::vector<TextNode> BookNodes(const Core::Comparison::ThreeWay::ThreeWayBookComparison& book, bool showAll,
                                         const std::optional<Missing>& missing);
  static std::vector<TextNode> SheetLines(const Core::Comparison::ThreeWay::ThreeWaySheetComparison& sheet,
                                          const Scope& scope);
  static std::vector<TextNode> CodeLines(const Core::Comparison::ThreeWay::ThreeWaySheetComparison& lines,
                                         const Scope& scope);

  // Folder and tree results.
  static Sides Separators(std::string_view rootO, std::string_view rootA, std::string_view rootB);
  static std::vector<TextNode> FileNodes(const std::vector<Core::Comparison::ThreeWay::ThreeWayFileComparison>& files,
                                         bool showAll, bool keepApart, const std::array<OptText, 3>& roots);
  static LineText FileLine(const Core::Comparison::ThreeWay::ThreeWayFileComparison& file, const Mark& mark,
                           const std::array<OptText, 3>& roots, const Sides& separators);
  // A folder level's line: `dir` null for the top folders.
  static LineText FolderLine(const Core::Comparison::ThreeWay::ThreeWayDirComparison* dir,
                             const std::array<OptText, 3>& rel, const Mark& mark);
  // Appends the shown folders, depth first, to one flat list.
  static void WalkTree(const Core::Comparison::ThreeWay::ThreeWayTreeComparison& tree,
                       const Core::Comparison::ThreeWay::ThreeWayDirComparison* dir, const std::array<OptText, 3>& rel,
                       const Sides& separators, bool showAll, std::vector<TextNode>& nodes);
  // The display folders of a subfolder triple; none on a side without one.
  static std::array<OptText, 3> Child(const std::array<OptText, 3>& rel,
                                      const Core::Comparison::ThreeWay::ThreeWayDirComparison& dir,
                                      const Sides& separators);
  static std::vector<ComparisonRow> FolderRows(const Core::Comparison::ThreeWay::ThreeWayTreeComparison& tree);
  static std::vector<ComparisonRow> TreeRows(const Core::Comparison::ThreeWay::ThreeWayTreeComparison& tree,
                                             std::string_view rootO, std::string_view rootA, std::string_view rootB);

  // Full text reports.
  static std::string RenderPaths(const OptText& pathO, const OptText& pathA, const OptText& pathB);
  static std::string RenderBook(const Core::Comparison::ThreeWay::ThreeWayBookComparison& book, bool showAll);
  // The nodes of a one-sheet book with every line, without the result header.
  static std::string RenderSheet(const Core::Comparison::ThreeWay::ThreeWayBookComparison& book);
  static std::string RenderBookNameStatus(const OptText& nameO, const OptText& nameA, const OptText& nameB,
                                          const Core::Comparison::ThreeWay::ThreeWayBookComparison& book, bool showAll);
  static std::string RenderFolder(const Core::Comparison::ThreeWay::ThreeWayTreeComparison& folder, bool showAll);
  static std::string RenderTree(const Core::Comparison::ThreeWay::ThreeWayTreeComparison& tree,
                                const std::string& rootO, const std::string& rootA, const std::string& rootB,
                                bool showAll);
  static std::string RenderTreeNameStatus(const Core::Comparison::ThreeWay::ThreeWayTreeComparison& tree,
                                          const std::string& rootO, const std::string& rootA, const std::string& rootB,
                                          bool showAll);

  // Items with an O name first, then those with an A name, then the rest;
  // within each group by the first present name, ordinally ignoring case;
  // ties keep their order.
  template <class T, class NameO, class NameA, class NameB>
  static std::vector<T> ByName(std::vector<T> items, NameO nameO, NameA nameA, NameB nameB);
};

template <class T, class NameO, class NameA, class NameB>
std::vector<T> ThreeWayCliText::ByName(std::vector<T> items, NameO nameO, NameA nameA, NameB nameB) {
  const auto key = [&](const T& item) -> std::pair<int, OptText> {
    if (OptText o = nameO(item)) return {0, std::move(o)};
    if (OptText a = nameA(item)) return {1, std::move(a)};
    return {2, nameB(item)};
  };
  std::stable_sort(items.begin(), items.end(), [&](const T& x, const T& y) {
    const auto kx = key(x), ky = key(y);
    if (kx.first != ky.first) return kx.first < ky.first;
    return Core::Text::CompareOrdinalIgnoreCase(kx.second.value_or(""), ky.second.value_or("")) < 0;
  });
  return items;
}

}  // namespace Ruvex::UseCase
