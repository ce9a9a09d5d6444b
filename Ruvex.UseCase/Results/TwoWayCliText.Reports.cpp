// The full text reports of two-way results: a header line and the indented
// node tree, the name-status lists and the lines of the Git diff driver.

#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"

namespace Ruvex::UseCase {

using Core::Comparison::TwoWayContent;
using Core::Comparison::TwoWayMark;
using Core::Comparison::TwoWayMarks;
using Core::Comparison::TwoWayNaming;
using Localization::Loc;

namespace {

std::string ReportHeaderOf(std::string_view key, const std::string& markWord) {
  return Loc::Get(key) + ": " + markWord;
}

// The child folder shown for one side: none when the side has no folder here.
std::optional<std::string> ChildDisplayFolder(const std::optional<std::string>& display,
                                              const std::optional<std::string>& name, std::string_view separator) {
  // Once a side has no folder, its display stays empty for all levels below, because the null is
  // passed on through the recursion.
  if (!display || !name) return std::nullopt;
  // The separator is added only where it is lacking: with "/" the start folder "./" and the name
  // "x" give "./x", and the next level "y" gives "./x/y". An empty display folder yields the bare
  // name, without a leading separator.
  if (display->empty() || display->ends_with(separator)) return *display + *name;
  return *display + std::string(separator) + *name;
}

// Appends one line per shown workbook pair of this level, then descends into the subfolders, so a
// folder's own books come before those of its children. All levels append to the same text, and
// the separators stay those of the two roots throughout.
void AppendNameStatusLevel(std::string& text, const Core::Comparison::TreeComparison& tree,
                           const std::optional<std::string>& displayA, const std::optional<std::string>& displayB,
                           std::string_view sepA, std::string_view sepB, bool showAll) {
  using Pair = Core::Comparison::BookPairComparison;
  using Dir = Core::Comparison::DirPairComparison;
  for (const auto& pair : TwoWayCliText::ByName(
           *tree.BookPairs, [](const Pair& p) { return p.NameA; }, [](const Pair& p) { return p.NameB; })) {
    const auto mark = TwoWayMarks::Of(pair);
    if (!showAll && !mark.Any()) continue;
    text += TwoWayCliText::BookPairLine(pair, mark, displayA, displayB, sepA, sepB).Text;
    text += '\n';
  }
  for (const auto& dir : TwoWayCliText::ByName(
           *tree.DirPairs, [](const Dir& d) { return d.NameA; }, [](const Dir& d) { return d.NameB; })) {
    // A folder that was not compared as a pair falls back to its one-sided listing, so its books
    // still get lines. With neither, the folder adds nothing.
    const auto& subtree = dir.Comparison ? dir.Comparison : dir.OneSide;
    if (!subtree) continue;
    AppendNameStatusLevel(text, *subtree, ChildDisplayFolder(displayA, dir.NameA, sepA),
                          ChildDisplayFolder(displayB, dir.NameB, sepB), sepA, sepB, showAll);
  }
}

}  // namespace

std::string TwoWayCliText::RenderPaths(const OptText& pathA, const OptText& pathB) {
  return "A: " + pathA.value_or("") + "\nB: " + pathB.value_or("") + "\n";
}

std::string TwoWayCliText::RenderBook(const Core::Comparison::BookComparison& book, bool showAll) {
  return RenderBook(book, BookNodes(book, showAll));
}

// Takes finished nodes, so a caller that has already built them need not do so again. The header's
// mark comes from the book itself and does not depend on which nodes are shown.
std::string TwoWayCliText::RenderBook(const Core::Comparison::BookComparison& book,
                                      const std::vector<TextNode>& nodes) {
  return DiffTextRenderer::Render(ReportHeaderOf("Line.BookResult", Format(TwoWayMarks::Of(book))), nodes);
}

std::string TwoWayCliText::RenderSheet(const Core::Comparison::SheetComparison& sheet) {
  std::string text;
  DiffTextRenderer::Write(text, SheetComparisonNodes(sheet), 0);
  return text;
}

std::string TwoWayCliText::RenderBookNameStatus(const OptText& nameA, const OptText& nameB,
                                                const Core::Comparison::BookComparison& book, bool showAll) {
  const auto mark = TwoWayMarks::Of(book);
  // An unchanged book gives an empty text without a line break, so the result can be appended to a
  // list as it is.
  if (!showAll && !mark.Any()) return {};
  return Line("Line.Book", SideValue::Name(nameA), SideValue::Name(nameB), mark).Text + "\n";
}

std::string TwoWayCliText::RenderFolder(const Core::Comparison::FolderComparison& folder, bool showAll) {
  return DiffTextRenderer::Render(ReportHeaderOf("Line.FolderResult", Format(TwoWayMarks::Of(folder))),
                                  BookPairNodes(*folder.BookPairs, showAll, true, std::string(), std::string(), false));
}

std::string TwoWayCliText::FolderHeader(const Mark& folderMark) {
  return ReportHeaderOf("Line.FolderResult", Format(folderMark));
}

// Renders a single pair with the same options as RenderFolder and no header, which FolderHeader
// supplies separately. The pair is copied into a list of one because BookPairNodes works on lists.
std::string TwoWayCliText::FolderPairBlock(const Core::Comparison::BookPairComparison& pair, bool showAll) {
  const std::vector<Core::Comparison::BookPairComparison> one{pair};
  std::string text;
  DiffTextRenderer::Write(text, BookPairNodes(one, showAll, true, std::string(), std::string(), false), 0);
  return text;
}

std::string TwoWayCliText::FolderNameStatusLine(const Core::Comparison::BookPairComparison& pair,
                                                const std::string& rootA, const std::string& rootB, bool showAll) {
  const auto mark = TwoWayMarks::Of(pair);
  if (!showAll && !mark.Any()) return {};
  return BookPairLine(pair, mark, rootA, rootB, TreeComparisonRunner::Separator(rootA),
                      TreeComparisonRunner::Separator(rootB))
             .Text +
         "\n";
}

std::string TwoWayCliText::RenderFolderNameStatus(const Core::Comparison::FolderComparison& folder,
                                                  const std::string& rootA, const std::string& rootB, bool showAll) {
  // The folder's pairs are put into a tree so that the tree's name-status walk can be reused; the
  // false at the end makes the lines start from the full roots instead of ".".
  Core::Comparison::TreeComparison tree;
  tree.BookPairs = folder.BookPairs;
  return RenderTreeNameStatus(tree, rootA, rootB, showAll, false);
}

std::string TwoWayCliText::RenderTree(const Core::Comparison::TreeComparison& tree, const std::string& rootA,
                                      const std::string& rootB, bool showAll, bool listEveryBook, const OptText& note) {
  const auto sepA = TreeComparisonRunner::Separator(rootA);
  const auto sepB = TreeComparisonRunner::Separator(rootB);
  std::vector<TextNode> nodes;
  // The walk fills the node list through its context, so it has to finish before the list is
  // rendered. The top row uses the mark from OfRow, while the header uses the mark of the whole
  // tree.
  WalkTree({.SepA = sepA, .SepB = sepB, .ShowAll = showAll, .ListEveryBook = listEveryBook, .Nodes = nodes}, tree,
           TwoWayMarks::OfRow(tree), "." + sepA, "." + sepB, nullptr);
  return DiffTextRenderer::Render(TreeHeader(TwoWayMarks::Of(tree), note), nodes);
}

std::string TwoWayCliText::TreeHeader(const Mark& treeMark, const OptText& note) {
  auto header = ReportHeaderOf("Line.TreeResult", Format(treeMark));
  if (note) header += "  " + *note;
  return header;
}

std::string TwoWayCliText::RenderTreeNameStatus(const Core::Comparison::TreeComparison& tree, const std::string& rootA,
                                                const std::string& rootB, bool showAll, bool relativeRoots) {
  const auto sepA = TreeComparisonRunner::Separator(rootA);
  const auto sepB = TreeComparisonRunner::Separator(rootB);
  std::string text;
  // Relative display starts at "." plus the side's separator, otherwise at the root as given; the
  // recursion extends this start folder level by level.
  AppendNameStatusLevel(text, tree, relativeRoots ? "." + sepA : rootA, relativeRoots ? "." + sepB : rootB, sepA, sepB,
                        showAll);
  return text;
}

// Both sides and the mark are inserted as they come, so callers pass names already formatted and
// the mark in its final form. Parts are two blanks apart, and the caller adds the line break.
std::string TwoWayCliText::GitLine(std::string_view sideA, std::string_view sideB, std::string_view mark,
                                   const OptText& note) {
  std::string line = Loc::Get("Line.Book");
  line += "  A:";
  line += sideA;
  line += "  B:";
  line += sideB;
  line += "  ";
  line += mark;
  if (note) line += "  " + *note;
  return line;
}

// Accepts both kinds of slash, whatever the platform: "a\b/c.xlsx" gives "c.xlsx". A path without
// a slash is returned whole, and one ending in a slash gives an empty name.
std::string TwoWayCliText::LeafName(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string TwoWayCliText::RenderGitBook(const std::string& pathA, const std::string& pathB, TwoWayNaming naming,
                                         const Core::Comparison::BookComparison& book, const OptText& note,
                                         bool nameStatusOnly, bool showAll) {
  // The book is copied only when its style notice needs other names; otherwise the pointer stays
  // on the caller's book. The copy is declared outside the block because the pointer is used until
  // the nodes are built.
  const Core::Comparison::BookComparison* shown = &book;
  std::optional<Core::Comparison::BookComparison> renamed;
  if (book.UnreadStyles) {
    // The formatting notice names the workbooks as Git shows them, not by the compared copies.
    renamed.emplace(book);
    auto styles = *book.UnreadStyles;
    styles.NameA = LeafName(pathA);
    styles.NameB = LeafName(pathB);
    renamed->UnreadStyles = styles;
    shown = &*renamed;
  }
  // Only the content part is taken from the comparison; the naming part is the caller's, as the
  // compared copies may bear other names than the paths shown.
  const TwoWayMark mark{TwoWayMarks::Of(*shown).Content, naming};
  TextNode node(
      LineText{GitLine(DiffTextRenderer::Name(pathA), DiffTextRenderer::Name(pathB), Format(mark), note), std::nullopt},
      false);
  // The book's own line is written even when nothing changed; showAll affects only the nodes below
  // it.
  if (!nameStatusOnly) node.Children = BookNodes(*shown, showAll);
  std::string text;
  DiffTextRenderer::Write(text, {node}, 0);
  return text;
}

std::string TwoWayCliText::RenderGitOneSide(const OptText& pathA, const OptText& pathB) {
  // Only pathA decides the side: if it is set the mark is OnlyA, in every other case OnlyB.
  // Callers should therefore pass exactly one path.
  const TwoWayMark mark{pathA ? TwoWayContent::OnlyA : TwoWayContent::OnlyB, TwoWayNaming::Same};
  return GitLine(DiffTextRenderer::Name(pathA), DiffTextRenderer::Name(pathB), Format(mark), std::nullopt) + "\n";
}

std::string TwoWayCliText::RenderGitUnmerged(const std::string& path) {
  const auto name = DiffTextRenderer::Name(path);
  // An unmerged path has no comparison result, so its mark is put together here from the
  // translated word, and the one path stands on both sides.
  return GitLine(name, name, "{" + Loc::Get("Mark2.Unmerged") + "}", std::nullopt) + "\n";
}

std::string TwoWayCliText::RenderGitFailed(const std::string& pathA, const std::string& pathB, TwoWayNaming naming,
                                           std::string_view reason) {
  // After a failure neither equality nor a difference is established, so the mark says only that
  // the content may differ, and the reason goes into the note.
  const TwoWayMark mark{TwoWayContent::MaybeDiffers, naming};
  return GitLine(DiffTextRenderer::Name(pathA), DiffTextRenderer::Name(pathB), Format(mark),
                 UnreadOrUncompared(reason)) +
         "\n";
}

}  // namespace Ruvex::UseCase
