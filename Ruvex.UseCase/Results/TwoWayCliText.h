#pragma once
// Two-way results (A against B) as text lines and text trees: the mark texts
// and single lines the run log shows, the trees the command-line program and
// the MCP server print, and through them the rows a session stores. A line
// reads: kind word, "A:" side, "B:" side, the mark in braces, and a note
// when something could not be read or compared; parts are two blanks apart.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/CodeComparison.h"
#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Comparison/Books/NameDiff.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.Core/Comparison/Books/UnreadNote.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.UseCase/Results/ComparisonRow.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/LineText.h"
#include "Ruvex.UseCase/Results/SideValue.h"

namespace Ruvex::UseCase {

class TwoWayCliText {
 public:
  using TextNode = DiffTextRenderer::TextNode;
  using Mark = Core::Comparison::TwoWayMark;
  using OptText = std::optional<std::string>;
  using Translate = std::function<std::string(std::string_view)>;
  using LabelFn = std::function<std::string(int)>;
  using Letters = std::optional<std::vector<std::string>>;

  // "{differs}", "{differs?}" for content that may differ.
  static std::string Format(const Mark& mark);
  static std::string Format(const Mark& mark, const Translate& translate);
  static std::string Row(std::string_view a, std::string_view b, const Mark& mark);
  static LineText Line(std::string_view kindKey, const SideValue& a, const SideValue& b, const Mark& mark,
                       const OptText& note = std::nullopt, const Letters& unreadable = std::nullopt);
  // The line's text after its kind word and the two blanks that follow it.
  static std::string WithoutKind(const LineText& line, std::string_view kindKey);

  static std::vector<TextNode> SheetComparisonNodes(const Core::Comparison::SheetComparison& comparison);
  static TextNode SheetNode(const OptText& nameA, const OptText& nameB, const Mark& mark,
                            const Core::Comparison::SheetComparison* comparison);
  static std::optional<LineText> StylesLine(const std::optional<Core::Comparison::UnreadStyles>& styles);
  // `everyShown`, when given, tells whether the tree holds every sheet and
  // code unit, so that it is the same with showAll on or off.
  static std::vector<TextNode> BookNodes(const Core::Comparison::BookComparison& book, bool showAll,
                                         bool* everyShown = nullptr);
  static std::vector<TextNode> BookPairNodes(const std::vector<Core::Comparison::BookPairComparison>& pairs,
                                             bool showAll, bool keepApart, const OptText& rootA, const OptText& rootB,
                                             bool listEveryBook);
  static LineText BookPairLine(const Core::Comparison::BookPairComparison& pair, const Mark& mark, const OptText& rootA,
                               const OptText& rootB, std::string_view sepA, std::string_view sepB);
  static SideValue BookSide(const OptText& root, const OptText& name, std::string_view separator,
                            bool folderUnreadable);
  static std::string BookResult(const Core::Comparison::BookPairComparison& pair, const Mark& mark);
  // The error itself when it tells an unread side, else "Could not compare: error".
  static std::string UnreadOrUncompared(std::string_view error);
  // "a", "b" for the sides whose unread text the note holds; nothing when none.
  static Letters UnreadSides(const OptText& note);
  static std::vector<ComparisonRow> FolderRows(const Core::Comparison::FolderComparison& folder);
  static std::vector<ComparisonRow> TreeRows(const Core::Comparison::TreeComparison& tree, std::string_view rootA,
                                             std::string_view rootB);
  // What stays the same over a walk of a tree: the path separators of both
  // sides, which levels show, and the one flat list the nodes go to.
  struct TreeWalk {
    std::string_view SepA;
    std::string_view SepB;
    bool ShowAll = false;
    bool ListEveryBook = false;
    std::vector<TextNode>& Nodes;
  };
  // Appends the folder's node and those of its subfolders, depth first: the
  // folder of `pair` (null for the top), shown at `relA` and `relB` with `mark`.
  static void WalkTree(const TreeWalk& walk, const Core::Comparison::TreeComparison& tree, const Mark& mark,
                       const OptText& relA, const OptText& relB, const Core::Comparison::DirPairComparison* pair);
  static LineText FolderLine(const Core::Comparison::DirPairComparison* pair, const OptText& relA, const OptText& relB,
                             const Mark& mark);
  static std::string Join(std::string_view root, std::string_view name, std::string_view separator);

  // Full text reports: a header with the mark of the whole comparison, then the tree.
  static std::string RenderPaths(const OptText& pathA, const OptText& pathB);
  static std::string RenderBook(const Core::Comparison::BookComparison& book, bool showAll);
  // The same for the book's tree as BookNodes made it.
  static std::string RenderBook(const Core::Comparison::BookComparison& book, const std::vector<TextNode>& nodes);
  // The node tree of one sheet comparison, without a header line.
  static std::string RenderSheet(const Core::Comparison::SheetComparison& sheet);
  // One book line, or nothing when it shows no difference and showAll is off.
  static std::string RenderBookNameStatus(const OptText& nameA, const OptText& nameB,
                                          const Core::Comparison::BookComparison& book, bool showAll);
  static std::string RenderFolder(const Core::Comparison::FolderComparison& folder, bool showAll);
  static std::string RenderFolderNameStatus(const Core::Comparison::FolderComparison& folder, const std::string& rootA,
                                            const std::string& rootB, bool showAll);
  // The same texts a pair at a time, for a run that keeps no pairs: RenderFolder
  // is the header line of the folder's mark, a line end, then for each pair in
  // the run's order its block ("" for a pair not shown) after a line end;
  // RenderFolderNameStatus is the pairs' lines one after another.
  static std::string FolderHeader(const Mark& folderMark);
  static std::string FolderPairBlock(const Core::Comparison::BookPairComparison& pair, bool showAll);
  static std::string FolderNameStatusLine(const Core::Comparison::BookPairComparison& pair, const std::string& rootA,
                                          const std::string& rootB, bool showAll);
  // RenderTree a folder level at a time, for a run that keeps no pairs: the
  // header line, a line end, and unless no level is shown a line end and the
  // shown levels depth first, a blank line apart. A level shows its folder
  // line and then its pairs' nodes (TreePairNodes, one after another, kept
  // apart by blank lines when any has lines below it).
  static std::string TreeHeader(const Mark& treeMark, const OptText& note);
  static bool TreeLevelShown(const Mark& levelMark, bool anyPair, const Core::Comparison::DirPairComparison* dir,
                             bool showAll, bool listEveryBook);
  static std::vector<TextNode> TreePairNodes(const Core::Comparison::BookPairComparison& pair, const OptText& relA,
                                             const OptText& relB, bool showAll, bool listEveryBook);
  // The roots only choose the separators; folders are shown relative to "./".
  static std::string RenderTree(const Core::Comparison::TreeComparison& tree, const std::string& rootA,
                                const std::string& rootB, bool showAll, bool listEveryBook, const OptText& note);
  static std::string RenderTreeNameStatus(const Core::Comparison::TreeComparison& tree, const std::string& rootA,
                                          const std::string& rootB, bool showAll, bool relativeRoots);
  // Lines of the Git diff driver.
  static std::string RenderGitBook(const std::string& pathA, const std::string& pathB,
                                   Core::Comparison::TwoWayNaming naming, const Core::Comparison::BookComparison& book,
                                   const OptText& note, bool nameStatusOnly, bool showAll);
  static std::string RenderGitOneSide(const OptText& pathA, const OptText& pathB);
  static std::string RenderGitUnmerged(const std::string& path);
  static std::string RenderGitFailed(const std::string& pathA, const std::string& pathB,
                                     Core::Comparison::TwoWayNaming naming, std::string_view reason);
  static std::string GitLine(std::string_view sideA, std::string_view sideB, std::string_view mark,
                             const OptText& note);
  static std::string LeafName(std::string_view path);

  static LineText NameLine(const Core::Comparison::NameDiff& diff);
  static std::string NameRow(const Core::Comparison::NameDiff& diff);
  static std::vector<std::string> NameRows(const std::vector<Core::Comparison::NameDiff>& diffs);
  static std::vector<LineText> UnreadNameLines(const Core::Comparison::BookComparison& book);
  template <class Unit>
  static std::vector<LineText> UnreadCodeLines(std::string_view kindKey, Core::Comparison::UnreadPart part,
                                               const std::optional<Core::Comparison::UnreadItems<Unit>>& items);

  static void AddCodeUnits(std::vector<TextNode>& nodes, std::string_view kindKey,
                           const std::vector<const Core::Comparison::ICodeComparison*>& units, bool showAll,
                           bool* everyShown);
  static std::vector<TextNode> SheetLines(const Core::Comparison::SheetComparison& comparison);
  static std::vector<LineText> LineRows(std::string_view kindKey,
                                        const Core::Common::RunList<Core::Matching::Correspondence>& pairs,
                                        const Core::Common::RunList<int>& onlyA,
                                        const Core::Common::RunList<int>& onlyB,
                                        const std::vector<Core::Comparison::LineMatchQuality>& moved,
                                        const LabelFn& label, const LabelFn& gap);
  // "5" for one line, "5-6" for a run.
  static std::string Range(int first, int last, const LabelFn& label);
  static std::vector<TextNode> CodeLines(const Core::Comparison::SheetComparison& lines);

  // Items with an A name first, in A-name order, then the rest in B-name
  // order; names compare ordinally ignoring case; ties keep their order.
  template <class T, class NameA, class NameB>
  static std::vector<T> ByName(std::vector<T> items, NameA nameA, NameB nameB);

  // The lines of a part that one or both sides could not read.
  template <class T, class SideOf>
  static std::vector<LineText> UnreadLines(std::string_view kindKey, bool unreadA, bool unreadB,
                                           const std::vector<T>& itemsA, const std::vector<T>& itemsB, SideOf sideOf,
                                           const std::vector<Core::Comparison::UnreadNote>* notes);
};

template <class T, class NameA, class NameB>
std::vector<T> TwoWayCliText::ByName(std::vector<T> items, NameA nameA, NameB nameB) {
  std::stable_sort(items.begin(), items.end(), [&](const T& x, const T& y) {
    const OptText ax = nameA(x), ay = nameA(y);
    if (ax.has_value() != ay.has_value()) return ax.has_value();
    const OptText kx = ax ? ax : nameB(x), ky = ay ? ay : nameB(y);
    return Core::Text::CompareOrdinalIgnoreCase(kx.value_or(""), ky.value_or("")) < 0;
  });
  return items;
}

template <class T, class SideOf>
std::vector<LineText> TwoWayCliText::UnreadLines(std::string_view kindKey, bool unreadA, bool unreadB,
                                                 const std::vector<T>& itemsA, const std::vector<T>& itemsB,
                                                 SideOf sideOf,
                                                 const std::vector<Core::Comparison::UnreadNote>* notes) {
  std::vector<LineText> lines;
  if (!unreadA && !unreadB) return lines;
  const OptText note = notes ? Core::Comparison::UnreadNote::Join(*notes) : std::nullopt;
  const Letters sides = notes ? Core::Comparison::UnreadNote::SidesOf(*notes) : std::nullopt;
  const Mark maybe{Core::Comparison::TwoWayContent::MaybeDiffers, Core::Comparison::TwoWayNaming::Same};
  const SideValue unreadable = SideValue::Absent("Text.Unreadable");
  if (unreadA && unreadB) {
    lines.push_back(Line(kindKey, unreadable, unreadable, maybe, note, sides));
    return lines;
  }
  const auto& readable = unreadA ? itemsB : itemsA;
  if (readable.empty()) {
    const SideValue none = SideValue::Absent("Text.None");
    lines.push_back(unreadA ? Line(kindKey, unreadable, none, maybe, note, sides)
                            : Line(kindKey, none, unreadable, maybe, note, sides));
    return lines;
  }
  for (const T& item : readable) {
    const SideValue value = sideOf(item);
    lines.push_back(unreadA ? Line(kindKey, unreadable, value, maybe, note, sides)
                            : Line(kindKey, value, unreadable, maybe, note, sides));
  }
  return lines;
}

template <class Unit>
std::vector<LineText> TwoWayCliText::UnreadCodeLines(std::string_view kindKey, Core::Comparison::UnreadPart part,
                                                     const std::optional<Core::Comparison::UnreadItems<Unit>>& items) {
  if (!items) return {};
  const auto sorted = [](const typename Core::Comparison::UnreadItems<Unit>::List& list) {
    std::vector<Unit> units = list ? *list : std::vector<Unit>();
    std::stable_sort(units.begin(), units.end(), [](const Unit& x, const Unit& y) {
      return Core::Text::CompareOrdinalIgnoreCase(x.Name(), y.Name()) < 0;
    });
    return units;
  };
  const std::vector<Core::Comparison::UnreadNote> notes{items->Note(part)};
  return UnreadLines(
      kindKey, items->UnreadA(), items->UnreadB(), sorted(items->A), sorted(items->B),
      [](const Unit& unit) { return SideValue::Name(unit.Name()); }, &notes);
}

}  // namespace Ruvex::UseCase
