/*
 * Turns the results of a comparison between two sides, A and B, into localized text lines and,
 * with them, structured rows holding the same facts. Results are walked from the outside in:
 * folders, then book pairs, then the sheets, names and code of a book, then rows, columns, cells,
 * comments, objects and charts. Most levels end in Line, which builds the text and the row
 * together from one mark, and the nodes nest lines under the item they belong to. Items without a
 * mark are dropped unless the caller asks for all. Nothing is kept between calls; the order of
 * output comes from sorting by name, by cell position or by a numeric key.
 */
#include "Ruvex.UseCase/Results/TwoWayCliText.h"

#include <algorithm>
#include <utility>

#include "Ruvex.Core/Comparison/Books/CodeComparator.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Comparison/Sheets/LineRuns.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/ItemText.h"
#include "Ruvex.UseCase/Results/RowKinds.h"
#include "Ruvex.UseCase/Results/StoredMark.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::BookPairComparison;
using Core::Comparison::CellMatch;
using Core::Comparison::ChartDiffKind;
using Core::Comparison::CodeComparator;
using Core::Comparison::DirPairComparison;
using Core::Comparison::FolderComparison;
using Core::Comparison::ICodeComparison;
using Core::Comparison::LineMatchQuality;
using Core::Comparison::LineRuns;
using Core::Comparison::NameDiff;
using Core::Comparison::SheetComparison;
using Core::Comparison::SheetPairComparison;
using Core::Comparison::SheetPtr;
using Core::Comparison::TreeComparison;
using Core::Comparison::TwoWayContent;
using Core::Comparison::TwoWayMarks;
using Core::Comparison::TwoWayNaming;
using Core::Comparison::UnknownCellPair;
using Core::Comparison::UnreadItems;
using Core::Comparison::UnreadNote;
using Core::Comparison::UnreadPart;
using Core::Comparison::UnreadStyles;
using Core::Comparison::VirtualSideLetters;
using Core::Model::A1;
using Localization::Loc;

namespace {

using TwoWayMarkT = Core::Comparison::TwoWayMark;

// Fixes the naming part to Same, so Format picks a wording that says nothing about names or paths.
TwoWayMarkT ContentMark(TwoWayContent content) { return {content, TwoWayNaming::Same}; }

// The mark of an item that one or both sides hold.
TwoWayMarkT PresenceMark(bool hasA, bool hasB) {
  // Exactly one side present gives an "only" mark. Both present falls through to Differs, and so
  // would neither, so callers must already know that the item is a difference.
  if (hasA && !hasB) return ContentMark(TwoWayContent::OnlyA);
  if (hasB && !hasA) return ContentMark(TwoWayContent::OnlyB);
  return ContentMark(TwoWayContent::Differs);
}

// Side letters are compared as the capitals 'A' and 'B'; UnreadSides below produces lower-case
// strings, so the two forms can't be mixed.
bool HasVirtualSide(const VirtualSideLetters& sides, char side) {
  return std::find(sides.begin(), sides.end(), side) != sides.end();
}

// A result line with the sort key that places it among its sheet's lines.
struct KeyedLine {
  long long Key;
  LineText Line;
};

std::vector<LineText> SortedByKey(std::vector<KeyedLine> lines) {
  // The sort must be stable: B-only lines in the same gap share one key, and only their order of
  // insertion keeps them in sequence.
  std::stable_sort(lines.begin(), lines.end(), [](const KeyedLine& x, const KeyedLine& y) { return x.Key < y.Key; });
  std::vector<LineText> out;
  out.reserve(lines.size());
  for (auto& l : lines) out.push_back(std::move(l.Line));
  return out;
}

// These four wrappers give the label and gap helpers one plain shape, a function from an index to
// a string, so LineRows can serve both rows and columns.
std::string RowLabelOf(int i) { return A1::RowToLabel(i); }
std::string ColumnLabelOf(int i) { return A1::ColumnToLetters(i); }
std::string RowGapOf(int i) { return DiffTextRenderer::RowGap(i); }
std::string ColumnGapOf(int i) { return DiffTextRenderer::ColumnGap(i); }

// A changed cell pair or a pair of unknown value, in the order the sheet shows them.
struct ShownCellPair {
  // Both cell pointers, like Unknown, point into the comparison's own lists, so that comparison
  // must stay alive and unchanged while these pairs are in use.
  const Core::Model::Cell* A;
  const Core::Model::Cell* B;
  const UnknownCellPair* Unknown;  // null for a changed pair
};

std::vector<TwoWayCliText::TextNode> CompactNodes(std::vector<LineText> lines) {
  std::vector<TwoWayCliText::TextNode> nodes;
  nodes.reserve(lines.size());
  for (auto& line : lines) nodes.emplace_back(std::move(line), true);
  return nodes;
}

}  // namespace

// Looks the wording up through Loc::Get; the overload below takes the lookup from the caller
// instead.
std::string TwoWayCliText::Format(const Mark& mark) {
  return Format(mark, [](std::string_view key) { return Loc::Get(key); });
}

std::string TwoWayCliText::Format(const Mark& mark, const Translate& translate) {
  // MaybeDiffers shares its wording with Differs and is told apart only by the question mark added
  // before the closing brace. If the lookup returned "differs", the results would be {differs} and
  // {differs?}.
  const bool differs = mark.Content == TwoWayContent::Differs || mark.Content == TwoWayContent::MaybeDiffers;
  std::string_view key;
  switch (mark.Content) {
    // For the one-sided and moved marks the content alone decides the key; a name or path
    // difference in the mark is not shown.
    case TwoWayContent::OnlyA:
      key = "Mark2.OnlyA";
      break;
    case TwoWayContent::OnlyB:
      key = "Mark2.OnlyB";
      break;
    case TwoWayContent::Moved:
      key = "Mark2.Moved";
      break;
    default:
      // Naming and content combine here: a name difference on equal content reads as
      // Mark2.NameDiffers, while the same on changed content reads as Mark2.DiffersAndName. Paths
      // work alike, and with equal naming only the content counts.
      if (mark.Naming == TwoWayNaming::NameDiffers)
        key = differs ? "Mark2.DiffersAndName" : "Mark2.NameDiffers";
      else if (mark.Naming == TwoWayNaming::PathDiffers)
        key = differs ? "Mark2.DiffersAndPath" : "Mark2.PathDiffers";
      else
        key = differs ? "Mark2.Differs" : "Mark2.Same";
  }
  std::string text = "{" + translate(key);
  if (mark.Content == TwoWayContent::MaybeDiffers) text += '?';
  text += '}';
  return text;
}

// Parts are separated by two spaces, for example "A:x  B:y  {...}". Line puts the kind in front of
// this and a note, if there is one, behind it.
std::string TwoWayCliText::Row(std::string_view a, std::string_view b, const Mark& mark) {
  std::string text = "A:";
  text += a;
  text += "  B:";
  text += b;
  text += "  ";
  text += Format(mark);
  return text;
}

// Builds the readable text and the structured row from the same arguments, so the two can't drift
// apart. A note appears in both: at the end of the text and as the row's Error.
LineText TwoWayCliText::Line(std::string_view kindKey, const SideValue& a, const SideValue& b, const Mark& mark,
                             const OptText& note, const Letters& unreadable) {
  LineText line;
  line.Text = Loc::Get(kindKey) + "  " + Row(a.Text, b.Text, mark);
  if (note) line.Text += "  " + *note;
  RowPart part;
  part.Kind = RowKinds::Of(kindKey);
  part.A = a;
  part.B = b;
  part.Mark = StoredMark::Of(mark);
  // An empty list of sides is left out, so Unreadable is either absent or names at least one side.
  if (unreadable && !unreadable->empty()) part.Unreadable = unreadable;
  part.Error = note;
  line.Row = std::move(part);
  return line;
}

std::string TwoWayCliText::WithoutKind(const LineText& line, std::string_view kindKey) {
  // The 2 stands for the two spaces Line writes after the kind. Changing that separator means
  // changing this number too, and the kind key and language must be those the line was built with,
  // or the cut falls in the wrong place.
  const std::size_t start = Loc::Get(kindKey).size() + 2;
  // A line no longer than its prefix gives an empty string, which also keeps substr from being
  // called with a start past the end.
  return start >= line.Text.size() ? std::string() : line.Text.substr(start);
}

std::vector<TwoWayCliText::TextNode> TwoWayCliText::SheetComparisonNodes(const SheetComparison& comparison) {
  std::vector<TextNode> nodes;
  // A side without a sheet yields no name rather than an empty one.
  const OptText nameA = comparison.Sheets.A ? OptText(comparison.Sheets.A->Name()) : std::nullopt;
  const OptText nameB = comparison.Sheets.B ? OptText(comparison.Sheets.B->Name()) : std::nullopt;
  // The mark is built from content alone, so two sheets compared under different names are not
  // marked for their names here.
  nodes.push_back(SheetNode(nameA, nameB, ContentMark(TwoWayMarks::Of(comparison)), &comparison));
  if (auto styles = StylesLine(comparison.UnreadStyles)) nodes.emplace_back(std::move(*styles), false);
  return nodes;
}

// Without a comparison the node is a bare header: no note, no unreadable sides and no children.
// BookNodes relies on this for sheet pairs whose Comparison is null.
TwoWayCliText::TextNode TwoWayCliText::SheetNode(const OptText& nameA, const OptText& nameB, const Mark& mark,
                                                 const SheetComparison* comparison) {
  OptText note;
  Letters unreadable;
  if (comparison) {
    // The notes are fetched once and used twice: joined into the text shown, and reduced to the
    // side letters for the row.
    const auto notes = comparison->UnreadNotes();
    note = UnreadNote::Join(notes);
    unreadable = UnreadNote::SidesOf(notes);
  }
  TextNode node(Line("Line.Sheet", SideValue::Name(nameA), SideValue::Name(nameB), mark, note, unreadable), false);
  if (comparison) node.Children = SheetLines(*comparison);
  return node;
}

// Gives no line when there are no unread styles, so callers can add the result only if it is set.
// The mark is MaybeDiffers because styles that could not be read can't be shown to be equal or
// different.
std::optional<LineText> TwoWayCliText::StylesLine(const std::optional<UnreadStyles>& styles) {
  if (!styles) return std::nullopt;
  const auto sideOf = [&](char letter, const OptText& name) {
    // When Sides is not set, neither side is treated as unread here and both show their names.
    const bool unread =
        styles->Sides && std::find(styles->Sides->begin(), styles->Sides->end(), letter) != styles->Sides->end();
    return unread ? SideValue::Absent("Text.Unreadable") : SideValue::Name(name);
  };
  const std::vector<UnreadNote> notes{styles->Note()};
  return Line("Line.Styles", sideOf('A', styles->NameA), sideOf('B', styles->NameB),
              ContentMark(TwoWayContent::MaybeDiffers), UnreadNote::Join(notes), UnreadNote::SidesOf(notes));
}

// Lists sheets first, then names, unread names, macros, queries and styles. The optional
// everyShown is set to true at the start and cleared by the first sheet or code unit without a
// mark, so it tells whether hiding unmarked items would leave any of these out. Names and styles
// do not affect it.
std::vector<TwoWayCliText::TextNode> TwoWayCliText::BookNodes(const BookComparison& book, bool showAll,
                                                              bool* everyShown) {
  if (everyShown) *everyShown = true;
  std::vector<TextNode> nodes;
  std::vector<const SheetPairComparison*> pairs;
  // Two passes put the pairs that have a sheet in A first and the B-only ones last, each group
  // keeping the order of the comparison.
  for (const auto& p : book.SheetPairs)
    if (!p.IsOnlyB()) pairs.push_back(&p);
  for (const auto& p : book.SheetPairs)
    if (p.IsOnlyB()) pairs.push_back(&p);
  for (const auto* p : pairs) {
    const Mark mark = TwoWayMarks::Of(*p, false);
    // Checked before the filter, so the flag is right both when unmarked sheets are listed and
    // when they are skipped.
    if (everyShown && !mark.Any()) *everyShown = false;
    if (!showAll && !mark.Any()) continue;
    nodes.push_back(SheetNode(p->NameA, p->NameB, mark, p->Comparison.get()));
  }

  if (book.NameDiffs) {
    // Both name getters return nothing for a missing side, so ByName can order one-sided
    // differences as well. NameRows uses the same getters; keep them alike or the two listings
    // will differ in order.
    const auto ordered = ByName(
        **book.NameDiffs, [](const NameDiff& d) { return d.A ? OptText(d.A->QualifiedName()) : std::nullopt; },
        [](const NameDiff& d) { return d.B ? OptText(d.B->QualifiedName()) : std::nullopt; });
    std::vector<LineText> lines;
    for (const auto& d : ordered) lines.push_back(NameLine(d));
    DiffTextRenderer::AddGroup(nodes, std::move(lines));
  }
  DiffTextRenderer::AddGroup(nodes, UnreadNameLines(book));

  // Macros and queries take the same path. The unread lines are added outside the check on units,
  // so they appear even when no units were compared.
  const auto addCode = [&](std::string_view kindKey, const auto& units, UnreadPart part, const auto& unread) {
    if (units) {
      std::vector<const ICodeComparison*> list;
      for (const auto& u : **units) list.push_back(&u);
      AddCodeUnits(nodes, kindKey, list, showAll, everyShown);
    }
    for (auto& line : UnreadCodeLines(kindKey, part, unread)) nodes.emplace_back(std::move(line), false);
  };
  addCode("Line.Macro", book.Modules, UnreadPart::Macros, book.UnreadModules);
  addCode("Line.Query", book.Queries, UnreadPart::Queries, book.UnreadQueries);

  if (auto styles = StylesLine(book.UnreadStyles)) nodes.emplace_back(std::move(*styles), false);
  return nodes;
}

// Makes one node per book pair with the book's differences as children. Sorting works on pointers,
// so the pairs are not copied, and the caller's list keeps its order.
std::vector<TwoWayCliText::TextNode> TwoWayCliText::BookPairNodes(const std::vector<BookPairComparison>& pairs,
                                                                  bool showAll, bool keepApart, const OptText& rootA,
                                                                  const OptText& rootB, bool listEveryBook) {
  std::vector<const BookPairComparison*> pointers;
  for (const auto& p : pairs) pointers.push_back(&p);
  pointers = ByName(
      std::move(pointers), [](const BookPairComparison* p) { return p->NameA; },
      [](const BookPairComparison* p) { return p->NameB; });

  std::vector<TextNode> nodes;
  bool anyChildren = false;
  for (const auto* p : pointers) {
    const Mark mark = TwoWayMarks::Of(*p);
    // An unmarked pair survives if either showAll or listEveryBook is set. Only showAll is passed
    // on to BookNodes, so listEveryBook lists the books without listing their unmarked sheets.
    if (!showAll && !listEveryBook && !mark.Any()) continue;
    TextNode node(BookPairLine(*p, mark, rootA, rootB, "", ""), false);
    if (p->Comparison) node.Children = BookNodes(*p->Comparison, showAll);
    anyChildren = anyChildren || !node.Children.empty();
    nodes.push_back(std::move(node));
  }
  // Can only be decided once all nodes exist: a single book with children switches compact off for
  // the whole list, and keepApart switches it off regardless.
  const bool compact = !keepApart && !anyChildren;
  for (auto& n : nodes) n.Compact = compact;
  return nodes;
}

LineText TwoWayCliText::BookPairLine(const BookPairComparison& pair, const Mark& mark, const OptText& rootA,
                                     const OptText& rootB, std::string_view sepA, std::string_view sepB) {
  // The note gets the worded error, while the unreadable sides are searched for in the raw one.
  const OptText note = pair.Error ? OptText(UnreadOrUncompared(*pair.Error)) : std::nullopt;
  return Line("Line.Book", BookSide(rootA, pair.NameA, sepA, HasVirtualSide(pair.VirtualSides, 'A')),
              BookSide(rootB, pair.NameB, sepB, HasVirtualSide(pair.VirtualSides, 'B')), mark, note,
              UnreadSides(pair.Error));
}

SideValue TwoWayCliText::BookSide(const OptText& root, const OptText& name, std::string_view separator,
                                  bool folderUnreadable) {
  // The order of these checks decides which reason is given: an unreadable folder comes before a
  // missing folder, and a missing folder before a missing book. Testing the name first would
  // report a book as absent when its folder could not be read.
  if (folderUnreadable) return SideValue::Absent("Text.No.FolderUnreadable");
  if (!root) return SideValue::Absent("Text.No.Folder");
  if (!name) return SideValue::Absent("Text.None");
  SideValue side;
  // The text shows the joined path in brackets, while the data keeps only the book's own name.
  side.Text = "[" + Join(*root, *name, separator) + "]";
  side.Data.name = *name;
  return side;
}

// The short form for a place that already names the book: the mark and, after two spaces, the
// error if there is one.
std::string TwoWayCliText::BookResult(const BookPairComparison& pair, const Mark& mark) {
  std::string text = Format(mark);
  if (pair.Error) text += "  " + UnreadOrUncompared(*pair.Error);
  return text;
}

std::string TwoWayCliText::UnreadOrUncompared(std::string_view error) {
  for (const char* side : {"A", "B"})
    if (error.starts_with(Loc::Format("Text.Unread", side, ""))) return std::string(error);
  return Loc::Format("Text.Uncompared", error);
}

// Searches the whole note rather than its start, because one note may mention both sides. Returns
// nothing, not an empty list, when neither is mentioned.
TwoWayCliText::Letters TwoWayCliText::UnreadSides(const OptText& note) {
  if (!note) return std::nullopt;
  std::vector<std::string> sides;
  if (note->find(Loc::Format("Text.Unread", "A", "")) != std::string::npos) sides.emplace_back("a");
  if (note->find(Loc::Format("Text.Unread", "B", "")) != std::string::npos) sides.emplace_back("b");
  if (sides.empty()) return std::nullopt;
  return sides;
}

std::vector<ComparisonRow> TwoWayCliText::FolderRows(const FolderComparison& folder) {
  // Asks for all pairs and keeps them apart, so unmarked books are in the rows too and no node is
  // compact. BookPairs is dereferenced unchecked and must be present.
  return DiffTextRenderer::Rows(BookPairNodes(*folder.BookPairs, true, true, "", "", false));
}

std::vector<ComparisonRow> TwoWayCliText::TreeRows(const TreeComparison& tree, std::string_view rootA,
                                                   std::string_view rootB) {
  // Each root has its own separator, so the paths of A and B may be written in different styles
  // within one row.
  const std::string sepA = TreeComparisonRunner::Separator(rootA);
  const std::string sepB = TreeComparisonRunner::Separator(rootB);
  std::vector<TextNode> nodes;
  // The walk adds to the local node list while it recurses. The null pair marks the top level,
  // which has no folder pair of its own.
  WalkTree({.SepA = sepA, .SepB = sepB, .ShowAll = true, .ListEveryBook = false, .Nodes = nodes}, tree,
           TwoWayMarks::OfRow(tree), "." + sepA, "." + sepB, nullptr);
  return DiffTextRenderer::Rows(nodes);
}

// Adds a folder's line with its books as children, then goes down into its subfolders. Subfolders
// become further entries in the same flat list, not children, so a parent comes before what it
// contains. Nodes is written through a const walk and so refers to the caller's list.
void TwoWayCliText::WalkTree(const TreeWalk& walk, const TreeComparison& tree, const Mark& mark, const OptText& relA,
                             const OptText& relB, const DirPairComparison* pair) {
  if (TreeLevelShown(mark, !tree.BookPairs.empty(), pair, walk.ShowAll, walk.ListEveryBook)) {
    TextNode node(FolderLine(pair, relA, relB, mark), false);
    // A null relative path means the folder is missing on that side, and passing a null root on
    // makes BookSide say so for each book.
    node.Children = BookPairNodes(*tree.BookPairs, walk.ShowAll, false, relA ? OptText("") : std::nullopt,
                                  relB ? OptText("") : std::nullopt, walk.ListEveryBook);
    walk.Nodes.push_back(std::move(node));
  }
  std::vector<const DirPairComparison*> dirs;
  for (const auto& d : tree.DirPairs) dirs.push_back(&d);
  dirs = ByName(
      std::move(dirs), [](const DirPairComparison* d) { return d->NameA; },
      [](const DirPairComparison* d) { return d->NameB; });
  for (const auto* d : dirs) {
    // Once a side is missing, its path stays null for the levels below. Otherwise paths grow by
    // one name per level: with "/" as separator, "./" and "src" give "./src", and then "lib" gives
    // "./src/lib".
    const OptText childA = relA && d->NameA ? OptText(Join(*relA, *d->NameA, walk.SepA)) : std::nullopt;
    const OptText childB = relB && d->NameB ? OptText(Join(*relB, *d->NameB, walk.SepB)) : std::nullopt;
    const Mark dirMark = TwoWayMarks::OfRow(*d);
    // The two-sided comparison is preferred, then OneSide. If both are null there is nothing to
    // descend into, and the folder gets at most a line without children.
    const TreeComparison* contents = d->Comparison ? d->Comparison.get() : d->OneSide.get();
    if (contents)
      WalkTree(walk, *contents, dirMark, childA, childB, d);
    else if (walk.ShowAll || dirMark.Any() || d->Error)
      walk.Nodes.emplace_back(FolderLine(d, childA, childB, dirMark), false);
  }
}

bool TwoWayCliText::TreeLevelShown(const Mark& levelMark, bool anyPair, const DirPairComparison* dir, bool showAll,
                                   bool listEveryBook) {
  // Decides only about the folder's own line. WalkTree visits the subfolders either way, so a
  // difference deep in the tree appears even if the folders above it are hidden.
  return showAll || levelMark.Any() || (listEveryBook && anyPair) || (dir && dir->Error);
}

std::vector<TwoWayCliText::TextNode> TwoWayCliText::TreePairNodes(const BookPairComparison& pair, const OptText& relA,
                                                                  const OptText& relB, bool showAll,
                                                                  bool listEveryBook) {
  // Wraps the pair in a list of one to reuse the filtering and wording of BookPairNodes. The
  // result is empty when the pair is unmarked and neither flag is set.
  const std::vector<BookPairComparison> one{pair};
  return BookPairNodes(one, showAll, false, relA ? OptText("") : std::nullopt, relB ? OptText("") : std::nullopt,
                       listEveryBook);
}

LineText TwoWayCliText::FolderLine(const DirPairComparison* pair, const OptText& relA, const OptText& relB,
                                   const Mark& mark) {
  // The top folder has no pair, so it can show neither an unreadable side nor an error. Otherwise
  // an unreadable side replaces the path.
  const auto sideOf = [&](char letter, const OptText& rel) {
    if (pair && HasVirtualSide(pair->VirtualSides, letter)) return SideValue::Absent("Text.No.FolderUnreadable");
    return SideValue::Folder(rel);
  };
  const OptText error = pair ? pair->Error : std::nullopt;
  const OptText note = error ? OptText(UnreadOrUncompared(*error)) : std::nullopt;
  return Line("Line.Folder", sideOf('A', relA), sideOf('B', relB), mark, note, UnreadSides(error));
}

std::string TwoWayCliText::Join(std::string_view root, std::string_view name, std::string_view separator) {
  std::string joined(root);
  // Adds a separator only where one is needed: "dir" and "dir/" both give "dir/x" for the name
  // "x", and an empty root gives the bare name.
  if (!root.empty() && !root.ends_with(separator)) joined += separator;
  joined += name;
  return joined;
}

LineText TwoWayCliText::NameLine(const NameDiff& diff) {
  const auto sideOf = [](const std::optional<Core::Model::DefinedName>& n) {
    return n ? ItemText::NameSide(*n) : SideValue::Absent("Text.None");
  };
  return Line("Line.Name", sideOf(diff.A), sideOf(diff.B), TwoWayMarks::Of(diff));
}

// The plain-text counterpart of NameLine, without the kind in front and without a structured row.
std::string TwoWayCliText::NameRow(const NameDiff& diff) {
  const auto textOf = [](const std::optional<Core::Model::DefinedName>& n) {
    return n ? ItemText::Name(*n) : Loc::Get("Text.None");
  };
  return Row(textOf(diff.A), textOf(diff.B), TwoWayMarks::Of(diff));
}

std::vector<std::string> TwoWayCliText::NameRows(const std::vector<NameDiff>& diffs) {
  const auto ordered = ByName(
      diffs, [](const NameDiff& d) { return d.A ? OptText(d.A->QualifiedName()) : std::nullopt; },
      [](const NameDiff& d) { return d.B ? OptText(d.B->QualifiedName()) : std::nullopt; });
  std::vector<std::string> rows;
  rows.reserve(ordered.size());
  for (const auto& d : ordered) rows.push_back(NameRow(d));
  return rows;
}

std::vector<LineText> TwoWayCliText::UnreadNameLines(const BookComparison& book) {
  // No unread names means no lines. Either side's list may be unset on its own, and then counts as
  // empty.
  if (!book.UnreadNames) return {};
  const auto& unread = *book.UnreadNames;
  const auto sorted = [](const UnreadItems<Core::Model::DefinedName>::List& list) {
    std::vector<Core::Model::DefinedName> names = list ? *list : std::vector<Core::Model::DefinedName>();
    // Sorts a copy, ignoring case, so the comparison keeps its order. Names that differ only in
    // case stay in the order they had.
    std::stable_sort(names.begin(), names.end(), [](const auto& x, const auto& y) {
      return Core::Text::CompareOrdinalIgnoreCase(x.QualifiedName(), y.QualifiedName()) < 0;
    });
    return names;
  };
  // Held in a local because UnreadLines takes its address; it has to live until that call returns.
  const std::vector<UnreadNote> notes{unread.Note(UnreadPart::Names)};
  return UnreadLines(
      "Line.Name", unread.UnreadA(), unread.UnreadB(), sorted(unread.A), sorted(unread.B),
      [](const Core::Model::DefinedName& n) { return ItemText::NameSide(n); }, &notes);
}

// Serves macros and queries alike. Filtering and everyShown follow the same rule as for sheets in
// BookNodes, but everyShown is only ever cleared here, so it must be set to true beforehand.
void TwoWayCliText::AddCodeUnits(std::vector<TextNode>& nodes, std::string_view kindKey,
                                 const std::vector<const ICodeComparison*>& units, bool showAll, bool* everyShown) {
  const auto nameOf = [](const Core::Model::ICodeUnit* unit) { return unit ? OptText(unit->Name()) : std::nullopt; };
  const auto ordered = ByName(
      units, [&](const ICodeComparison* u) { return nameOf(u->UnitA()); },
      [&](const ICodeComparison* u) { return nameOf(u->UnitB()); });
  for (const auto* unit : ordered) {
    const Mark mark = TwoWayMarks::Of(*unit);
    if (everyShown && !mark.Any()) *everyShown = false;
    if (!showAll && !mark.Any()) continue;
    TextNode node(Line(kindKey, SideValue::Name(nameOf(unit->UnitA())), SideValue::Name(nameOf(unit->UnitB())), mark),
                  false);
    // Code lines are listed only when both sides have the unit and a line comparison exists. A
    // unit on one side is just its header line.
    if (unit->UnitA() && unit->UnitB() && unit->Lines()) node.Children = CodeLines(*unit->Lines());
    nodes.push_back(std::move(node));
  }
}

// Collects all lines of one sheet in a fixed order: rows, columns, cells, comments, objects and
// charts, with unread objects and charts straight after the compared ones.
std::vector<TwoWayCliText::TextNode> TwoWayCliText::SheetLines(const SheetComparison& comparison) {
  std::vector<LineText> rowLines = LineRows("Line.Row", *comparison.RowPairs, *comparison.RedundantRows.A,
                                            *comparison.RedundantRows.B, *comparison.MovedRows, RowLabelOf, RowGapOf);
  std::vector<LineText> columnLines =
      LineRows("Line.Column", *comparison.ColumnPairs, *comparison.RedundantColumns.A, *comparison.RedundantColumns.B,
               *comparison.MovedColumns, ColumnLabelOf, ColumnGapOf);

  std::vector<ShownCellPair> cells;
  cells.reserve(comparison.DiffCells.size() + comparison.UnknownCells.size());
  // Changed and unknown pairs share one list so that they come out mixed by position instead of as
  // two blocks.
  for (const auto& p : comparison.DiffCells) cells.push_back({&p.A, &p.B, nullptr});
  for (const auto& u : comparison.UnknownCells) cells.push_back({&u.A, &u.B, &u});
  std::stable_sort(cells.begin(), cells.end(), [](const ShownCellPair& x, const ShownCellPair& y) {
    // Sorted by row and then column in A. The B cell may sit elsewhere when lines were inserted,
    // and its position plays no part.
    if (x.A->Row() != y.A->Row()) return x.A->Row() < y.A->Row();
    return x.A->Column() < y.A->Column();
  });

  const auto& sheetA = comparison.Sheets.A;
  const auto& sheetB = comparison.Sheets.B;
  const auto objectsWithText = [](const SheetPtr& sheet) {
    std::vector<Core::Model::SheetObject> objects;
    if (sheet && sheet->Objects())
      for (const auto& o : *sheet->Objects())
        if (!o.Text().empty()) objects.push_back(o);
    return objects;
  };
  std::vector<LineText> unreadObjectLines = UnreadLines(
      "Line.Object", sheetA && sheetA->ObjectsUnreadable(), sheetB && sheetB->ObjectsUnreadable(),
      objectsWithText(sheetA), objectsWithText(sheetB),
      [](const Core::Model::SheetObject& o) { return ItemText::ObjectSide(o); }, nullptr);
  const auto allCharts = [](const SheetPtr& sheet) {
    return sheet && sheet->Charts() ? *sheet->Charts() : std::vector<Core::Model::SheetChart>();
  };
  std::vector<LineText> unreadChartLines = UnreadLines(
      "Line.Chart", sheetA && sheetA->ChartsUnreadable(), sheetB && sheetB->ChartsUnreadable(), allCharts(sheetA),
      allCharts(sheetB), [](const Core::Model::SheetChart& c) { return ItemText::ChartSide(c); }, nullptr);

  // Room for every line at once: a large sheet has hundreds of thousands, and
  // a list grown by doubling would copy them onto fresh pages each time.
  const std::size_t commentLines = static_cast<std::size_t>(std::count_if(
      cells.begin(), cells.end(), [](const ShownCellPair& c) { return c.A->Comment() != c.B->Comment(); }));
  std::vector<TextNode> nodes;
  // An upper bound, as a cell can give a cell line and a comment line, or just one. Ten changed
  // cells, three with differing comments and two of those differing in nothing else, reserve 13
  // places but fill 8 + 3 = 11.
  nodes.reserve(rowLines.size() + columnLines.size() + cells.size() + commentLines + comparison.ObjectDiffs.size() +
                unreadObjectLines.size() + comparison.ChartDiffs.size() + unreadChartLines.size());
  const auto append = [&](std::vector<LineText>& lines) {
    // Moves the lines out, so each source list may be appended only once, and its size has to be
    // read before this, as the reserve above does.
    for (auto& line : lines) nodes.emplace_back(std::move(line), true);
  };
  append(rowLines);
  append(columnLines);
  for (const auto& c : cells) {
    if (!c.Unknown) {
      // A pair that differs only in its comment gets no cell line; the comment loop below reports
      // it.
      if (CellMatch::DataEqualsExceptComment(*c.A, *c.B, comparison.ByFormula, true)) continue;
      nodes.emplace_back(
          Line("Line.Cell", ItemText::CellSide(*c.A), ItemText::CellSide(*c.B), ContentMark(TwoWayContent::Differs)),
          true);
    } else {
      // Only the side whose value is unknown gets the special wording, so a known value next to it
      // is still shown.
      const SideValue a = c.Unknown->UnknownA ? ItemText::UnknownCellSide(*c.A) : ItemText::CellSide(*c.A);
      const SideValue b = c.Unknown->UnknownB ? ItemText::UnknownCellSide(*c.B) : ItemText::CellSide(*c.B);
      nodes.emplace_back(Line("Line.Cell", a, b, ContentMark(TwoWayContent::MaybeDiffers)), true);
    }
  }
  // A second pass, so that comments follow all cell lines. It covers unknown pairs too. Equal
  // comments, including none on both sides, are skipped, so PresenceMark gets at least one that is
  // present.
  for (const auto& c : cells) {
    if (c.A->Comment() == c.B->Comment()) continue;
    nodes.emplace_back(Line("Line.Comment", ItemText::CommentSide(*c.A), ItemText::CommentSide(*c.B),
                            PresenceMark(c.A->Comment().has_value(), c.B->Comment().has_value())),
                       true);
  }

  for (const auto& d : comparison.ObjectDiffs) {
    nodes.emplace_back(Line("Line.Object", d.A ? ItemText::ObjectSide(*d.A) : SideValue::Absent("Text.None"),
                            d.B ? ItemText::ObjectSide(*d.B) : SideValue::Absent("Text.None"),
                            PresenceMark(d.A.has_value(), d.B.has_value())),
                       true);
  }
  append(unreadObjectLines);

  for (const auto& d : comparison.ChartDiffs) {
    TextNode node(Line("Line.Chart", d.A ? ItemText::ChartSide(*d.A) : SideValue::Absent("Text.None"),
                       d.B ? ItemText::ChartSide(*d.B) : SideValue::Absent("Text.None"),
                       PresenceMark(d.A.has_value(), d.B.has_value())),
                  true);
    // Items are listed only for a chart changed on both sides; a chart on one side has nothing to
    // set them against.
    if (d.Kind == ChartDiffKind::Changed && d.A && d.B) {
      for (const auto& item : d.Items) {
        // The last argument tells which chart is being described, true for A and false for B.
        // Either result may be missing, which makes the item one-sided.
        auto a = ItemText::ChartItemSide(item, *d.A, true);
        auto b = ItemText::ChartItemSide(item, *d.B, false);
        const Mark mark = PresenceMark(a.has_value(), b.has_value());
        node.Children.emplace_back(Line("Line.ChartItem", a ? std::move(*a) : SideValue::Absent("Text.None"),
                                        b ? std::move(*b) : SideValue::Absent("Text.None"), mark),
                                   true);
      }
    }
    nodes.push_back(std::move(node));
  }
  append(unreadChartLines);
  return nodes;
}

// Lists extra and moved rows or columns, one line per run of neighbours. For a B-only run, First
// and Last count in B while Gap is the place in A where the run belongs, which is why its key
// comes from Gap.
std::vector<LineText> TwoWayCliText::LineRows(std::string_view kindKey,
                                              const Core::Common::RunList<Core::Matching::Correspondence>& pairs,
                                              const Core::Common::RunList<int>& onlyA,
                                              const Core::Common::RunList<int>& onlyB,
                                              const std::vector<LineMatchQuality>& moved, const LabelFn& label,
                                              const LabelFn& gap) {
  std::vector<KeyedLine> lines;
  for (const auto& run : LineRuns::Extra(pairs, onlyA, onlyB)) {
    const SideValue lineSide = ItemText::LineSide(Range(run.First, run.Last, label));
    const SideValue gapSide = ItemText::GapSide(gap(run.Gap));
    if (run.Side == Core::Common::Side::A)
      lines.push_back({(run.First + 1LL) * 2, Line(kindKey, lineSide, gapSide, ContentMark(TwoWayContent::OnlyA))});
    else
      lines.push_back({(run.Gap + 1LL) * 2 + 1, Line(kindKey, gapSide, lineSide, ContentMark(TwoWayContent::OnlyB))});
  }
  for (const auto& run : LineRuns::Moved(moved)) {
    // A moved run is placed where it stood in A and shows both ranges, each with its own side's
    // labels.
    lines.push_back({(run.A0 + 1LL) * 2,
                     Line(kindKey, ItemText::LineSide(Range(run.A0, run.A1, label)),
                          ItemText::LineSide(Range(run.B0, run.B1, label)), ContentMark(TwoWayContent::Moved))});
  }
  return SortedByKey(std::move(lines));
}

std::string TwoWayCliText::Range(int first, int last, const LabelFn& label) {
  // Both ends are included, so a run of one line shows a single label instead of the same one
  // twice.
  return first == last ? label(first) : label(first) + "-" + label(last);
}

// Here the sheet comparison holds code, with one code line per row. Unlike LineRows it writes a
// line for each code line, since each shows its own text.
std::vector<TwoWayCliText::TextNode> TwoWayCliText::CodeLines(const SheetComparison& lines) {
  const auto textOf = [](const SheetPtr& sheet, int line) {
    return sheet ? CodeComparator::LineText(*sheet, line) : std::string();
  };
  std::vector<KeyedLine> keyed;
  for (const auto& run : LineRuns::Extra(*lines.RowPairs, *lines.RedundantRows.A, *lines.RedundantRows.B)) {
    const SideValue gapSide = ItemText::GapSide(DiffTextRenderer::RowGap(run.Gap));
    // B-only lines of a run all get the same key, whatever i is. They stay in order because they
    // are added in ascending order and SortedByKey is stable.
    for (int i = run.First; i <= run.Last; ++i) {
      if (run.Side == Core::Common::Side::A)
        keyed.push_back({(i + 1LL) * 2, Line("Line.Code", ItemText::CodeLineSide(i, textOf(lines.Sheets.A, i)), gapSide,
                                             ContentMark(TwoWayContent::OnlyA))});
      else
        keyed.push_back(
            {(run.Gap + 1LL) * 2 + 1, Line("Line.Code", gapSide, ItemText::CodeLineSide(i, textOf(lines.Sheets.B, i)),
                                           ContentMark(TwoWayContent::OnlyB))});
    }
  }
  // Moved lines are listed one by one, not joined into runs, and are placed by their index in A.
  for (const auto& m : lines.MovedRows) {
    keyed.push_back(
        {(m.IndexA + 1LL) * 2,
         Line("Line.Code", ItemText::CodeLineSide(m.IndexA, textOf(lines.Sheets.A, m.IndexA)),
              ItemText::CodeLineSide(m.IndexB, textOf(lines.Sheets.B, m.IndexB)), ContentMark(TwoWayContent::Moved))});
  }
  // Added last, so if a line of A is both moved and changed, the two entries share a key and the
  // moved one comes first.
  for (const auto& p : lines.DiffCells) {
    keyed.push_back({(p.A.Row() + 1LL) * 2,
                     Line("Line.Code", ItemText::CodeLineSide(p.A.Row(), p.A.Content()),
                          ItemText::CodeLineSide(p.B.Row(), p.B.Content()), ContentMark(TwoWayContent::Differs))});
  }
  return CompactNodes(SortedByKey(std::move(keyed)));
}

}  // namespace Ruvex::UseCase
